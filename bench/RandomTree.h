#pragma once

// Generated trees for the benches that walk folders: a tree whose folders hang below random
// earlier ones (some branches deep, others shallow), with hidden names and, if asked, links, a
// loop, hard links and fifos; and one flat folder. Files are sparse: only their lengths
// matter to a walk. Generated from a fixed seed, kept for the next run, and marked complete
// last, so that a tree cut short is never taken for a whole one.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace RandomTree {

// Written last, so a tree without it is one whose generation broke off.
constexpr const char* CompleteMark = ".tavrenix-bench-complete";

inline void check(bool ok, const char* what, const QByteArray& path)
{
    if (!ok)
        qFatal("cannot %s %s: %s", what, path.constData(), strerror(errno));
}

inline qint64 fileSize(std::mt19937_64& random)
{
    const unsigned kind = random() % 1000;
    if (kind < 700)
        return qint64(random() % 4096);
    if (kind < 950)
        return 4096 + qint64(random() % (1 << 20));
    if (kind < 999)
        return (1 << 20) + qint64(random() % (64 << 20));
    return qint64(random() % (qint64(8) << 30)); // now and then a file past 4 GiB
}

// Every file is sparse: only its length matters to a size scan, and no data is written.
inline void makeFile(int top, const QByteArray& path, qint64 size)
{
    const int fd = ::openat(top, path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0 && ::ftruncate(fd, size) == 0, "create", path);
    ::close(fd);
}

inline void markComplete(int top, const QByteArray& root)
{
    const int mark = ::openat(top, CompleteMark, O_WRONLY | O_CREAT, 0644);
    check(mark >= 0, "create", root + '/' + CompleteMark);
    ::close(mark);
    ::close(top);
}

inline int openNewTree(const QByteArray& root)
{
    check(QDir().mkpath(QFile::decodeName(root)), "create", root);
    const int top = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    check(top >= 0, "open", root);
    return top;
}

// Each folder hangs below a random earlier one, mostly a recent one: some branches run deep,
// others stay shallow. Every tenth name is hidden. With links, the tree also holds hard links
// (counted once per name, as find counts them), links to files and folders, a loop and fifos.
inline void generate(const QByteArray& root, int folderCount, int fileCount, bool links)
{
    std::mt19937_64 random(20261214);
    const int top = openNewTree(root);

    std::vector<QByteArray> folders{"."};
    std::vector<int> depths{0};
    for (int i = 1; i < folderCount; ++i) {
        const size_t count = folders.size();
        const size_t parent = random() % 3 == 0 ? random() % count
                                                : count - 1 - random() % std::min<size_t>(count, 8);
        const QByteArray name = (random() % 10 == 0 ? ".d" : "d") + QByteArray::number(i);
        folders.push_back(folders[parent] + '/' + name);
        depths.push_back(depths[parent] + 1);
        check(::mkdirat(top, folders.back().constData(), 0755) == 0, "create", folders.back());
    }

    for (int i = 0; i < fileCount; ++i) {
        const QByteArray& folder = folders[random() % folders.size()];
        const QByteArray path =
            folder + (random() % 10 == 0 ? "/.f" : "/f") + QByteArray::number(i) + ".bin";
        makeFile(top, path, fileSize(random));
        const unsigned link = links ? random() % 200 : 200;
        if (link == 0)
            check(::linkat(top, path.constData(), top, (path + ".hard").constData(), 0) == 0,
                  "link", path);
        else if (link < 3)
            check(::symlinkat((root + '/' + path).constData(), top, (path + ".link").constData()) ==
                      0,
                  "link", path);
    }

    if (links) {
        for (int i = 0; i < 300; ++i) {
            const QByteArray& folder = folders[random() % folders.size()];
            const QByteArray target = root + '/' + folders[random() % folders.size()];
            const QByteArray path = folder + "/folder-link" + QByteArray::number(i);
            check(::symlinkat(target.constData(), top, path.constData()) == 0, "link", path);
        }
        const QByteArray& deepest =
            folders[size_t(std::max_element(depths.begin(), depths.end()) - depths.begin())];
        for (const auto& [target, name] : {std::pair<const char*, QByteArray>{"..", "/loop"},
                                           {".", "/self"},
                                           {"/usr", "/outside"}})
            check(::symlinkat(target, top, (deepest + name).constData()) == 0, "link", name);
        for (int i = 0; i < 10; ++i) {
            const QByteArray path =
                folders[random() % folders.size()] + "/fifo" + QByteArray::number(i);
            check(::mkfifoat(top, path.constData(), 0644) == 0, "create", path);
        }
    }
    markComplete(top, root);
    std::printf("generated %s: %d folders up to %d deep, %d files\n", root.constData(), folderCount,
                *std::max_element(depths.begin(), depths.end()), fileCount);
}

inline void generateFlat(const QByteArray& root, int fileCount)
{
    std::mt19937_64 random(20261215);
    const int top = openNewTree(root);
    char name[32];
    for (int i = 0; i < fileCount; ++i) {
        std::snprintf(name, sizeof name, "file-%06d.bin", i);
        makeFile(top, name, fileSize(random));
    }
    markComplete(top, root);
    std::printf("generated %s: one folder of %d files\n", root.constData(), fileCount);
}

// Generates the tree when missing; refuses a folder that is neither empty nor complete.
inline bool prepare(const QString& tree, const std::function<void(const QByteArray&)>& generate)
{
    const QDir treeDir(tree);
    if (!treeDir.exists() || treeDir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        generate(QFile::encodeName(tree));
        return true;
    }
    if (QFile::exists(treeDir.filePath(QString::fromLatin1(CompleteMark))))
        return true;
    std::fprintf(stderr,
                 "%s is neither empty nor a complete generated tree; give an empty or a missing "
                 "folder, or remove this one\n",
                 qPrintable(tree));
    return false;
}

} // namespace RandomTree
