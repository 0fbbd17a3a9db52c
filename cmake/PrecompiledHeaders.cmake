# Precompiled Qt headers: reading Qt's headers takes most of each file's compile time.
# GCC uses a precompiled header only where every macro defined when it was made is defined
# alike, so each group of targets with the same definitions shares one: the core libraries
# and the benchmarks; the window library; the tests without windows; the tests with windows.
# QtTest defines each test's folders as macros: the tests' headers are made by targets of
# their own, and QtTest's headers stay out of them.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns them off, e.g. to check each file's includes.

set(TAVRENIX_CORE_HEADERS
    <QByteArray> <QByteArrayView> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo>
    <QHash> <QList> <QLocale> <QObject> <QProcess> <QRegularExpression> <QSet> <QString>
    <QStringList> <QTemporaryDir> <QTimer>
    <algorithm> <atomic> <chrono> <functional> <memory> <optional> <thread> <utility> <vector>)
set(TAVRENIX_WINDOW_HEADERS ${TAVRENIX_CORE_HEADERS}
    <QApplication> <QComboBox> <QDialog> <QFileDialog> <QLabel> <QLineEdit> <QMainWindow>
    <QMessageBox> <QProgressBar> <QPushButton> <QWidget>)

# tavrenix_precompile_headers(<target> <group> CORE|WINDOW): the group's first target makes
# the precompiled header of those headers with its definitions; the others reuse it.
function(tavrenix_precompile_headers target group headers)
    get_property(maker GLOBAL PROPERTY TAVRENIX_PCH_MAKER_${group})
    if(maker)
        target_precompile_headers(${target} REUSE_FROM ${maker})
    else()
        target_precompile_headers(${target} PRIVATE ${TAVRENIX_${headers}_HEADERS})
        set_property(GLOBAL PROPERTY TAVRENIX_PCH_MAKER_${group} ${target})
    endif()
endfunction()

# tavrenix_precompile_headers_maker(<name> <group> CORE|WINDOW LIBRARIES <targets...>): a
# target that only makes a group's precompiled header, with the definitions of the libraries.
function(tavrenix_precompile_headers_maker name group headers)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Only makes a precompiled header.\n")
    add_library(${name} OBJECT ${source})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    tavrenix_precompile_headers(${name} ${group} ${headers})
endfunction()

# tavrenix_skip_empty_moc_header(<target>): for a target whose sources include their own moc
# output, AUTOMOC's collecting file is empty; loading the precompiled header for it would take
# a second or more of each build.
function(tavrenix_skip_empty_moc_header target)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
