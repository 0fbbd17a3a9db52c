<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BuildOutcomeText</name>
    <message>
        <source> (the folder is in the image, empty)</source>
        <translation> (the folder is in the image, empty)</translation>
    </message>
    <message>
        <source>All Done !</source>
        <translation>All Done !</translation>
    </message>
    <message>
        <source>The image was read back and verified: %1 and %2 compared with the folder.</source>
        <extracomment>%1 is the count of files, %2 the count of bytes</extracomment>
        <translation>The image was read back and verified: %1 and %2 compared with the folder.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln file</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files could not be read and are not in the image.</source>
        <translation>
            <numerusform>%Ln file could not be read and is not in the image.</numerusform>
            <numerusform>%Ln files could not be read and are not in the image.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders could not be read and are in the image, empty.</source>
        <translation>
            <numerusform>%Ln folder could not be read and is in the image, empty.</numerusform>
            <numerusform>%Ln folders could not be read and are in the image, empty.</numerusform>
        </translation>
    </message>
    <message>
        <source>The image was not written: read back, it does not match the folder (%1):</source>
        <translation>The image was not written: read back, it does not match the folder (%1):</translation>
    </message>
    <message numerus="yes">
        <source>%Ln differences</source>
        <translation>
            <numerusform>%Ln difference</numerusform>
            <numerusform>%Ln differences</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more, listed in the details</source>
        <translation>
            <numerusform>… and %Ln more, listed in the details</numerusform>
            <numerusform>… and %Ln more, listed in the details</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… and %Ln more</numerusform>
            <numerusform>… and %Ln more</numerusform>
        </translation>
    </message>
    <message>
        <source>The image builder crashed</source>
        <translation>The image builder crashed</translation>
    </message>
    <message>
        <source>The image builder failed with exit code %1</source>
        <translation>The image builder failed with exit code %1</translation>
    </message>
    <message>
        <source> without writing any message</source>
        <translation> without writing any message</translation>
    </message>
    <message>
        <source>The image builder could not be started: %1</source>
        <translation>The image builder could not be started: %1</translation>
    </message>
    <message>
        <source>The image was not written: the folder %1 ran out of space. The image needs %2 bytes; %3 bytes were written before the disk was full.</source>
        <translation>The image was not written: the folder %1 ran out of space. The image needs %2 bytes; %3 bytes were written before the disk was full.</translation>
    </message>
    <message>
        <source>The build was stopped; the image %1 was not written.</source>
        <translation>The build was stopped; the image %1 was not written.</translation>
    </message>
    <message>
        <source>%1 — fin estimée à %2</source>
        <translation>%1 — estimated finish at %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>an entry and why it could not be read</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Files and folders that could not be read</source>
        <translation>Files and folders that could not be read</translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries got a shortened ISO 9660 name, which Rock Ridge and Joliet readers do not show.</source>
        <translation>
            <numerusform>%Ln entry got a shortened ISO 9660 name, which Rock Ridge and Joliet readers do not show.</numerusform>
            <numerusform>%Ln entries got a shortened ISO 9660 name, which Rock Ridge and Joliet readers do not show.</numerusform>
        </translation>
    </message>
    <message>
        <source>Messages of the image builder</source>
        <translation>Messages of the image builder</translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage, which cannot store files of 4 GiB or more.</source>
        <translation>The image was made by xorriso, not genisoimage, which cannot store files of 4 GiB or more.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage, which cannot store some of the folder&apos;s links or deep folders.</source>
        <translation>The image was made by xorriso, not genisoimage, which cannot store some of the folder&apos;s links or deep folders.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage: SOURCE_DATE_EPOCH is set, and only xorriso makes the same image of the same folder every time.</source>
        <translation>The image was made by xorriso, not genisoimage: SOURCE_DATE_EPOCH is set, and only xorriso makes the same image of the same folder every time.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, as the command line asked.</source>
        <translation>The image was made by xorriso, as the command line asked.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, the only image builder in this copy of Tavrenix.</source>
        <translation>The image was made by xorriso, the only image builder in this copy of Tavrenix.</translation>
    </message>
    <message>
        <source>The image was made by xorriso.</source>
        <translation>The image was made by xorriso.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files of 4 GiB or more are stored in several extents (ISO level 3): Linux reads them whole; other systems may not read them whole.</source>
        <translation>
            <numerusform>%Ln file of 4 GiB or more is stored in several extents (ISO level 3): Linux reads it whole; other systems may not read it whole.</numerusform>
            <numerusform>%Ln files of 4 GiB or more are stored in several extents (ISO level 3): Linux reads them whole; other systems may not read them whole.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders could not be read and are not in the image.</source>
        <translation>
            <numerusform>%Ln folder could not be read and is not in the image.</numerusform>
            <numerusform>%Ln folders could not be read and are not in the image.</numerusform>
        </translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage, which cannot write some of the folder&apos;s names or its volume label in the Joliet tree.</source>
        <translation>The image was made by xorriso, not genisoimage, which cannot write some of the folder&apos;s names or its volume label in the Joliet tree.</translation>
    </message>
    <message>
        <source>Read back, the image does not match the folder</source>
        <translation>Read back, the image does not match the folder</translation>
    </message>
    <message>
        <source>This version of the image builder damages the image of a folder that holds many long names or links with long targets: shorten them, or spread them over several folders, and build again.</source>
        <translation>This version of the image builder damages the image of a folder that holds many long names or links with long targets: shorten them, or spread them over several folders, and build again.</translation>
    </message>
</context>
<context>
    <name>BuildRequest</name>
    <message>
        <source>Please select a folder.</source>
        <translation>Please select a folder.</translation>
    </message>
    <message>
        <source>Please select the iso output.</source>
        <translation>Please select the iso output.</translation>
    </message>
    <message>
        <source>Select an output path out of the folder path</source>
        <translation>Select an output path out of the folder path</translation>
    </message>
    <message>
        <source>SOURCE_DATE_EPOCH must be a count of seconds since 1970 in digits only, no later than the end of 2155. Correct it or unset it.</source>
        <translation>SOURCE_DATE_EPOCH must be a count of seconds since 1970 in digits only, no later than the end of 2155. Correct it or unset it.</translation>
    </message>
</context>
<context>
    <name>BuilderChoiceText</name>
    <message>
        <source>This copy of Tavrenix does not embed the image builder %1; it embeds: %2.</source>
        <translation>This copy of Tavrenix does not embed the image builder %1; it embeds: %2.</translation>
    </message>
</context>
<context>
    <name>BuilderConsoleWindow</name>
    <message>
        <source>Console de Mkisofs</source>
        <translation>Mkisofs console</translation>
    </message>
    <message>
        <source>Copie tout le texte de la console dans le presse-papiers (Ctrl+Maj+C)</source>
        <translation>Copies all the console&apos;s text to the clipboard (Ctrl+Shift+C)</translation>
    </message>
    <message>
        <source>&amp;Copier tout</source>
        <translation>&amp;Copy all</translation>
    </message>
    <message>
        <source>Enregistre le texte de la console dans un fichier (Ctrl+S)</source>
        <translation>Saves the console&apos;s text to a file (Ctrl+S)</translation>
    </message>
    <message>
        <source>&amp;Enregistrer…</source>
        <translation>&amp;Save…</translation>
    </message>
    <message>
        <source>Ferme la console (Échap)</source>
        <translation>Closes the console (Esc)</translation>
    </message>
    <message>
        <source>&amp;Fermer</source>
        <translation>C&amp;lose</translation>
    </message>
    <message>
        <source>Texte (*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
    <message>
        <source>%1 : dossier privé du générateur et de ses bibliothèques, supprimé à la fin de la génération</source>
        <translation>%1: the builder&apos;s private folder, with its libraries, removed when the build ends</translation>
    </message>
    <message>
        <source>La console n&apos;a pas pu être enregistrée dans %1 :
%2</source>
        <translation>The console could not be saved to %1:
%2</translation>
    </message>
</context>
<context>
    <name>BuilderPayload</name>
    <message>
        <source>does not exist</source>
        <translation>does not exist</translation>
    </message>
    <message>
        <source>not a directory</source>
        <translation>not a directory</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>read-only file system</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>no space left on device</source>
        <translation>no space left on device</translation>
    </message>
    <message>
        <source>mounted noexec</source>
        <translation>mounted noexec</translation>
    </message>
    <message>
        <source>Resource %1 not found</source>
        <translation>Resource %1 not found</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Cannot create file %1</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>an error and its cause</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a directory and why it was passed over</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No temporary directory can hold the image builder:
%1
Set TMPDIR to a writable directory that allows programs to run.</source>
        <translation>No temporary directory can hold the image builder:
%1
Set TMPDIR to a writable directory that allows programs to run.</translation>
    </message>
</context>
<context>
    <name>CharsetReferenceWindow</name>
    <message>
        <source>Charsets</source>
        <translation>Charsets</translation>
    </message>
    <message>
        <source># ISO 8859-1 Albanian, Basque, Catalan, Danish, Dutch, English, Faroese, 
French, Finnish, German, Icelandic,Irish, Italian, Norwegian, 
Portuguese, Rhaeto-Romanic, Scottish, Spanish, Swedish. Other languages 
covered include Afrikaans and Swahili. Thus, this character encoding is used 
throughout The Americas, Western Europe, Oceania, and much of Africa.

# ISO 8859-2 Bosnian, Croatian, Czech, Hungarian, Polish, Romanian, Serbian (in 
Latin transcription), 
Serbocroatian, Slovak, Slovenian, 
Upper Sorbian and Lower Sorbian

# ISO 8859-3 Turkish, Maltese and Esperanto

# ISO 8859-4 Estonian, Latvian, Lithuanian, Greenlandic, and Sami

# ISO 8859-5 Russian, Ukrainian, or Belarusian

# ISO 8859-6 Arabic alphabet, but lacks many needed glyphs and therefore was 
never too popular.

# ISO 8859-7 Greek alphabet

# ISO 8859-8 Hebrew letters (consonants only, no Hebrew vowel signs).

# ISO 8859-9 Turkic languages

# ISO 8859-10 Nordic languages ( Danish and Swedish Finland-Swedish)

# ISO 8859-11 Thai language

# ISO 8859-13 Baltic languages (Lithuania,Latvia)

# ISO 8859-14 Gaelic, Welsh and Breton.

# ISO 8859-15 English, French, German, Spanish and Portuguese

# ISO 8859-16 Albanian, Croatian, Hungarian, Italian, Polish, Romanian and 
Slovenian, but also Finnish, French, 
German and Irish Gaelic 
(new orthography). It differs from the other ISO 8859 standards in that it has almost 
no symbols, instead opting to 
include as many 
letters as possible.

#ISO-2022-JP Widely used encoding for Japanese

# ARMSCII-8 Armenian

# TIS-620 Thai

# MuleLao-1 Laotian

# VISCII Vietnamese

# KOI8-T Tajik

# KOI8-R  Russian, Bulgarian

# KOI8-U  Ukrainian

# EUC-JP Japanese

# EUC-CN Chinese

# EUC-KR Korean

#CP437   MS-DOS United States

#CP737   Greek

#CP775   Baltic languages (1)

#CP850   MS-DOS Multilingual (Latin-1)

#CP852   MS-DOS Slavic (Latin-2)

#CP855   IBM Cyrillic

#CP857   IBM Turkish

#CP860   MS-DOS Portuguese

#CP861   MS-DOS Icelandic

#CP862   Hebrew

#CP863   MS-DOS Canadian French

#CP865   MS-DOS Nordic languages

#CP866   MS-DOS Russian

#CP869   IBM Modern Greek

#CP874   MS-DOS Thai

#CP932   Japanese

#CP936  Chinese (People&apos;s Republic of China)

#CP949   Korean

#CP950   Chinese (Hong Kong)

#CP1250  Windows Latin-2

#CP1251  Windows Cyrillic

#CP1252  Windows Latin-1

#CP1253  Windows Greek

#CP1254  Windows Turkish

#CP1255  Windows Hebrew

#CP1256  Windows Arabic

#CP1257  Windows Baltic (1)

#CP1258  Windows Vietnamese

# UTF-8 Full Unicode</source>
        <translation># ISO 8859-1 Albanian, Basque, Catalan, Danish, Dutch, English, Faroese, 
French, Finnish, German, Icelandic,Irish, Italian, Norwegian, 
Portuguese, Rhaeto-Romanic, Scottish, Spanish, Swedish. Other languages 
covered include Afrikaans and Swahili. Thus, this character encoding is used 
throughout The Americas, Western Europe, Oceania, and much of Africa.

# ISO 8859-2 Bosnian, Croatian, Czech, Hungarian, Polish, Romanian, Serbian (in 
Latin transcription), 
Serbocroatian, Slovak, Slovenian, 
Upper Sorbian and Lower Sorbian

# ISO 8859-3 Turkish, Maltese and Esperanto

# ISO 8859-4 Estonian, Latvian, Lithuanian, Greenlandic, and Sami

# ISO 8859-5 Russian, Ukrainian, or Belarusian

# ISO 8859-6 Arabic alphabet, but lacks many needed glyphs and therefore was 
never too popular.

# ISO 8859-7 Greek alphabet

# ISO 8859-8 Hebrew letters (consonants only, no Hebrew vowel signs).

# ISO 8859-9 Turkic languages

# ISO 8859-10 Nordic languages ( Danish and Swedish Finland-Swedish)

# ISO 8859-11 Thai language

# ISO 8859-13 Baltic languages (Lithuania,Latvia)

# ISO 8859-14 Gaelic, Welsh and Breton.

# ISO 8859-15 English, French, German, Spanish and Portuguese

# ISO 8859-16 Albanian, Croatian, Hungarian, Italian, Polish, Romanian and 
Slovenian, but also Finnish, French, 
German and Irish Gaelic 
(new orthography). It differs from the other ISO 8859 standards in that it has almost 
no symbols, instead opting to 
include as many 
letters as possible.

#ISO-2022-JP Widely used encoding for Japanese

# ARMSCII-8 Armenian

# TIS-620 Thai

# MuleLao-1 Laotian

# VISCII Vietnamese

# KOI8-T Tajik

# KOI8-R  Russian, Bulgarian

# KOI8-U  Ukrainian

# EUC-JP Japanese

# EUC-CN Chinese

# EUC-KR Korean

#CP437   MS-DOS United States

#CP737   Greek

#CP775   Baltic languages (1)

#CP850   MS-DOS Multilingual (Latin-1)

#CP852   MS-DOS Slavic (Latin-2)

#CP855   IBM Cyrillic

#CP857   IBM Turkish

#CP860   MS-DOS Portuguese

#CP861   MS-DOS Icelandic

#CP862   Hebrew

#CP863   MS-DOS Canadian French

#CP865   MS-DOS Nordic languages

#CP866   MS-DOS Russian

#CP869   IBM Modern Greek

#CP874   MS-DOS Thai

#CP932   Japanese

#CP936  Chinese (People&apos;s Republic of China)

#CP949   Korean

#CP950   Chinese (Hong Kong)

#CP1250  Windows Latin-2

#CP1251  Windows Cyrillic

#CP1252  Windows Latin-1

#CP1253  Windows Greek

#CP1254  Windows Turkish

#CP1255  Windows Hebrew

#CP1256  Windows Arabic

#CP1257  Windows Baltic (1)

#CP1258  Windows Vietnamese

# UTF-8 Full Unicode</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Turns a folder into an ISO 9660 CD image, with Joliet and Rock Ridge names.</source>
        <translation>Turns a folder into an ISO 9660 CD image, with Joliet and Rock Ridge names.</translation>
    </message>
    <message>
        <source>Displays this help and exits.</source>
        <translation>Displays this help and exits.</translation>
    </message>
    <message>
        <source>Displays the version and exits.</source>
        <translation>Displays the version and exits.</translation>
    </message>
    <message>
        <source>folder</source>
        <extracomment>The value&apos;s name of --build in the list of --help
----------
The argument&apos;s name in the list of --help</extracomment>
        <translation>folder</translation>
    </message>
    <message>
        <source>The folder to convert, chosen as in the folder dialog.</source>
        <translation>The folder to convert, chosen as in the folder dialog.</translation>
    </message>
    <message>
        <source>[folder]</source>
        <extracomment>The argument in the usage line of --help</extracomment>
        <translation>[folder]</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: %2
Try &apos;%1 --help&apos; for more information.
</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [folder]
</source>
        <translation>Usage: %1 [options] [folder]
</translation>
    </message>
    <message>
        <source>Only one folder can be given.</source>
        <translation>Only one folder can be given.</translation>
    </message>
    <message>
        <source>Builds every image with this image builder (embedded: %1); without it, genisoimage builds what it can and xorriso the rest.</source>
        <translation>Builds every image with this image builder (embedded: %1); without it, genisoimage builds what it can and xorriso the rest.</translation>
    </message>
    <message>
        <source>name</source>
        <extracomment>The value&apos;s name of --charset in the list of --help
----------
The value&apos;s name of --builder in the list of --help</extracomment>
        <translation>name</translation>
    </message>
    <message>
        <source>Unknown image builder &apos;%1&apos;: the builders are genisoimage and xorriso.</source>
        <translation>Unknown image builder &apos;%1&apos;: the builders are genisoimage and xorriso.</translation>
    </message>
    <message>
        <source>Builds the image of this folder without the window, then exits (see the exit statuses below).</source>
        <translation>Builds the image of this folder without the window, then exits (see the exit statuses below).</translation>
    </message>
    <message>
        <source>With --build: the image file to write.</source>
        <translation>With --build: the image file to write.</translation>
    </message>
    <message>
        <source>image</source>
        <extracomment>The value&apos;s name of --output in the list of --help</extracomment>
        <translation>image</translation>
    </message>
    <message>
        <source>With --build: the volume label (else the window&apos;s default).</source>
        <translation>With --build: the volume label (else the window&apos;s default).</translation>
    </message>
    <message>
        <source>text</source>
        <extracomment>The value&apos;s name of --label in the list of --help</extracomment>
        <translation>text</translation>
    </message>
    <message>
        <source>With --build: the charset of the file names, one of the window&apos;s list (else the locale&apos;s).</source>
        <translation>With --build: the charset of the file names, one of the window&apos;s list (else the locale&apos;s).</translation>
    </message>
    <message>
        <source>With --build: answers Yes to the question about unreadable or private entries.</source>
        <translation>With --build: answers Yes to the question about unreadable or private entries.</translation>
    </message>
    <message>
        <source>With --build: writes a JSON report of the build to this file (&apos;-&apos;: standard output).</source>
        <translation>With --build: writes a JSON report of the build to this file (&apos;-&apos;: standard output).</translation>
    </message>
    <message>
        <source>file</source>
        <extracomment>The value&apos;s name of --report in the list of --help</extracomment>
        <translation>file</translation>
    </message>
    <message>
        <source>With --build: writes the image&apos;s SHA-256 to IMAGE.sha256 and into the report.</source>
        <translation>With --build: writes the image&apos;s SHA-256 to IMAGE.sha256 and into the report.</translation>
    </message>
    <message>
        <source>With --build: tells nothing but errors.</source>
        <translation>With --build: tells nothing but errors.</translation>
    </message>
    <message>
        <source>With --build: tells the details of the outcome too.</source>
        <translation>With --build: tells the details of the outcome too.</translation>
    </message>
    <message>
        <source>Exit statuses of --build:
  0  the image is built and verified
  1  the build failed (builder, disk, verification)
  2  the command line is wrong
  3  refused before the build (the problems are listed)
  4  declined: a question was answered No (see --yes)
  128+N  stopped by signal N (SIGINT, SIGTERM, SIGHUP)
</source>
        <translation>Exit statuses of --build:
  0  the image is built and verified
  1  the build failed (builder, disk, verification)
  2  the command line is wrong
  3  refused before the build (the problems are listed)
  4  declined: a question was answered No (see --yes)
  128+N  stopped by signal N (SIGINT, SIGTERM, SIGHUP)
</translation>
    </message>
    <message>
        <source>--output, --label, --charset, --yes, --report, --sha256, --quiet and --verbose go with --build.</source>
        <translation>--output, --label, --charset, --yes, --report, --sha256, --quiet and --verbose go with --build.</translation>
    </message>
    <message>
        <source>--build takes the folder as its value: no other folder can be given.</source>
        <translation>--build takes the folder as its value: no other folder can be given.</translation>
    </message>
    <message>
        <source>--build needs a folder.</source>
        <translation>--build needs a folder.</translation>
    </message>
    <message>
        <source>--build needs --output and the image file to write.</source>
        <translation>--build needs --output and the image file to write.</translation>
    </message>
    <message>
        <source>Unknown charset &apos;%1&apos;: the charsets are %2.</source>
        <translation>Unknown charset &apos;%1&apos;: the charsets are %2.</translation>
    </message>
    <message>
        <source>--report needs a file name, or &apos;-&apos; for standard output.</source>
        <translation>--report needs a file name, or &apos;-&apos; for standard output.</translation>
    </message>
    <message>
        <source>--quiet and --verbose cannot go together.</source>
        <translation>--quiet and --verbose cannot go together.</translation>
    </message>
    <message>
        <source>The manual page tavrenix(1) tells more of the build without the window.
</source>
        <translation>The manual page tavrenix(1) tells more of the build without the window.
</translation>
    </message>
    <message>
        <source>  or:  %1 --build folder --output image [options]
</source>
        <translation>  or:  %1 --build folder --output image [options]
</translation>
    </message>
    <message>
        <source>Builds every image with this image builder; this copy of Tavrenix embeds only %1, which builds every image anyway.</source>
        <translation>Builds every image with this image builder; this copy of Tavrenix embeds only %1, which builds every image anyway.</translation>
    </message>
    <message>
        <source>Unknown image builder &apos;%1&apos;: this copy of Tavrenix embeds only %2.</source>
        <translation>Unknown image builder &apos;%1&apos;: this copy of Tavrenix embeds only %2.</translation>
    </message>
    <message>
        <source>tavrenix: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); tavrenix --build builds an image without one.
</source>
        <translation>tavrenix: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); tavrenix --build builds an image without one.
</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>%1 is ready</source>
        <translation>%1 is ready</translation>
    </message>
    <message>
        <source>%1 was not built</source>
        <translation>%1 was not built</translation>
    </message>
    <message>
        <source>The ISO image was built.</source>
        <translation>The ISO image was built.</translation>
    </message>
    <message>
        <source>The image build failed: Tavrenix shows why.</source>
        <translation>The image build failed: Tavrenix shows why.</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Open folder</translation>
    </message>
</context>
<context>
    <name>FileManager</name>
    <message>
        <source>No file manager could open the folder %1.</source>
        <translation>No file manager could open the folder %1.</translation>
    </message>
</context>
<context>
    <name>FolderCheckText</name>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <comment>a quoted name</comment>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>the items of a list but the last</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <comment>a list&apos;s last item</comment>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 or %2</translation>
    </message>
    <message>
        <source>%1 (the same first 103 bytes)</source>
        <translation>%1 (the same first 103 bytes)</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <comment>names in a folder</comment>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <source>The image builder does not know the charset %1. Choose another one</source>
        <translation>The image builder does not know the charset %1. Choose another one</translation>
    </message>
    <message numerus="yes">
        <source>The image needs at least %1 but only %2 are free at the output folder. Free some space or choose another folder</source>
        <translation>
            <numerusform>The image needs at least %1 but only %2 is free at the output folder. Free some space or choose another folder</numerusform>
            <numerusform>The image needs at least %1 but only %2 are free at the output folder. Free some space or choose another folder</numerusform>
        </translation>
    </message>
    <message>
        <source>The image would need at least %1 blocks of %2 bytes; an image counts at most %3. Leave part of the folder out</source>
        <translation>The image would need at least %1 blocks of %2 bytes; an image counts at most %3. Leave part of the folder out</translation>
    </message>
    <message>
        <source>Files too large for an image</source>
        <translation>Files too large for an image</translation>
    </message>
    <message numerus="yes">
        <source>%Ln names are not valid %1: choose the charset they are written in or rename them</source>
        <translation>
            <numerusform>%Ln name is not valid %1: choose the charset it is written in or rename it</numerusform>
            <numerusform>%Ln names are not valid %1: choose the charset they are written in or rename them</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln names are not valid %1 (they look like %2): choose that charset or rename them</source>
        <translation>
            <numerusform>%Ln name is not valid %1 (it looks like %2): choose that charset or rename it</numerusform>
            <numerusform>%Ln names are not valid %1 (they look like %2): choose that charset or rename them</numerusform>
        </translation>
    </message>
    <message>
        <source>Names not valid %1</source>
        <translation>Names not valid %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln names hold emoji or other characters that the Joliet tree (what Windows shows) cannot store. Rename them</source>
        <translation>
            <numerusform>%Ln name holds emoji or other characters that the Joliet tree (what Windows shows) cannot store. Rename it</numerusform>
            <numerusform>%Ln names hold emoji or other characters that the Joliet tree (what Windows shows) cannot store. Rename them</numerusform>
        </translation>
    </message>
    <message>
        <source>Names with characters beyond U+FFFF</source>
        <translation>Names with characters beyond U+FFFF</translation>
    </message>
    <message numerus="yes">
        <source>%Ln groups of names would share one name in the Joliet tree (what Windows shows). Rename all but one of each</source>
        <translation>
            <numerusform>%Ln group of names would share one name in the Joliet tree (what Windows shows). Rename all but one of them</numerusform>
            <numerusform>%Ln groups of names would share one name in the Joliet tree (what Windows shows). Rename all but one of each</numerusform>
        </translation>
    </message>
    <message>
        <source>Names that share one name in the Joliet tree</source>
        <translation>Names that share one name in the Joliet tree</translation>
    </message>
    <message>
        <source>The image builder needs the name %1, used at the top of the folder, for folders 8 or more levels deep (such as %2). Rename %1</source>
        <translation>The image builder needs the name %1, used at the top of the folder, for folders 8 or more levels deep (such as %2). Rename %1</translation>
    </message>
    <message>
        <source>The volume label %1 holds an emoji or another character that the Joliet tree (what Windows shows) cannot store. Change it</source>
        <translation>The volume label %1 holds an emoji or another character that the Joliet tree (what Windows shows) cannot store. Change it</translation>
    </message>
    <message>
        <source>%1:</source>
        <comment>a finding, its items below</comment>
        <translation>%1:</translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… and %Ln more</numerusform>
            <numerusform>… and %Ln more</numerusform>
        </translation>
    </message>
    <message>
        <source>The details list every one.</source>
        <translation>The details list every one.</translation>
    </message>
    <message>
        <source>%1 (%2):</source>
        <comment>a list&apos;s title and count</comment>
        <translation>%1 (%2):</translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more, not listed</source>
        <translation>
            <numerusform>… and %Ln more, not listed</numerusform>
            <numerusform>… and %Ln more, not listed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files cannot be read and would be left out of the image</source>
        <translation>
            <numerusform>%Ln file cannot be read and would be left out of the image</numerusform>
            <numerusform>%Ln files cannot be read and would be left out of the image</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders cannot be read and would be empty in the image</source>
        <translation>
            <numerusform>%Ln folder cannot be read and would be empty in the image</numerusform>
            <numerusform>%Ln folders cannot be read and would be empty in the image</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 cannot be read: %3 and %4</source>
        <extracomment>%1 and %3 are for the files, %2 and %4 for the folders</extracomment>
        <translation>%1 and %2 cannot be read: %3 and %4</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln file</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders</source>
        <translation>
            <numerusform>%Ln folder</numerusform>
            <numerusform>%Ln folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the image would lack the files</source>
        <translation>
            <numerusform>the image would lack the file</numerusform>
            <numerusform>the image would lack the files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>hold the folders empty</source>
        <translation>
            <numerusform>hold the folder empty</numerusform>
            <numerusform>hold the folders empty</numerusform>
        </translation>
    </message>
    <message>
        <source>The image cannot be built:</source>
        <translation>The image cannot be built:</translation>
    </message>
    <message>
        <source>Files and folders that cannot be read</source>
        <translation>Files and folders that cannot be read</translation>
    </message>
    <message>
        <source>Build the image without them? Choose No to change their permissions first.</source>
        <translation>Build the image without them? Choose No to change their permissions first.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln names differ</source>
        <translation>
            <numerusform>%Ln name differs</numerusform>
            <numerusform>%Ln names differ</numerusform>
        </translation>
    </message>
    <message>
        <source>Names that differ in the Joliet tree (what Windows shows)</source>
        <translation>Names that differ in the Joliet tree (what Windows shows)</translation>
    </message>
    <message>
        <source>(Names written in UTF-8 keep their form with the charset UTF-8; others once renamed without * / : ; ? \ and within 103 characters.)</source>
        <translation>(Names written in UTF-8 keep their form with the charset UTF-8; others once renamed without * / : ; ? \ and within 103 characters.)</translation>
    </message>
    <message>
        <source>(They keep their form once renamed without * / : ; ? \ and within 103 characters.)</source>
        <translation>(They keep their form once renamed without * / : ; ? \ and within 103 characters.)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln links or special files are empty files</source>
        <translation>
            <numerusform>%Ln link or special file is an empty file</numerusform>
            <numerusform>%Ln links or special files are empty files</numerusform>
        </translation>
    </message>
    <message>
        <source>Links and special files, empty files in the Joliet tree (what Windows shows)</source>
        <translation>Links and special files, empty files in the Joliet tree (what Windows shows)</translation>
    </message>
    <message>
        <source>the volume name is cut to %1</source>
        <translation>the volume name is cut to %1</translation>
    </message>
    <message>
        <source>the volume name reads %1</source>
        <translation>the volume name reads %1</translation>
    </message>
    <message>
        <source>Volume name: %1 → %2</source>
        <translation>Volume name: %1 → %2</translation>
    </message>
    <message>
        <source>%1 in the Joliet tree (what Windows shows).</source>
        <translation>%1 in the Joliet tree (what Windows shows).</translation>
    </message>
    <message numerus="yes">
        <source>%Ln link(s) have targets the image cannot hold: shorten the target or make it relative</source>
        <translation>
            <numerusform>%Ln link has a target the image cannot hold: shorten the target or make it relative</numerusform>
            <numerusform>%Ln links have targets the image cannot hold: shorten the target or make it relative</numerusform>
        </translation>
    </message>
    <message>
        <source>Links whose targets the image cannot hold</source>
        <translation>Links whose targets the image cannot hold</translation>
    </message>
    <message>
        <source>%1 → %2-byte target</source>
        <translation>%1 → %2-byte target</translation>
    </message>
    <message>
        <source>the folder itself</source>
        <translation>the folder itself</translation>
    </message>
    <message>
        <source>%1 (%2 → %3)</source>
        <translation>%1 (%2 → %3)</translation>
    </message>
    <message numerus="yes">
        <source>The image has an extra empty folder rr_moved at the top, which Linux shows: ISO 9660 allows 8 levels, and the builder moved %Ln folder(s) from deeper down there (Rock Ridge puts them back in place).</source>
        <translation>
            <numerusform>The image has an extra empty folder rr_moved at the top, which Linux shows: ISO 9660 allows 8 levels, and the builder moved %Ln folder from deeper down there (Rock Ridge puts it back in place).</numerusform>
            <numerusform>The image has an extra empty folder rr_moved at the top, which Linux shows: ISO 9660 allows 8 levels, and the builder moved %Ln folders from deeper down there (Rock Ridge puts them back in place).</numerusform>
        </translation>
    </message>
    <message>
        <source>Folders moved into rr_moved</source>
        <translation>Folders moved into rr_moved</translation>
    </message>
    <message numerus="yes">
        <source>%Ln link target(s) lose their trailing / in the image: the builder drops it.</source>
        <translation>
            <numerusform>%Ln link target loses its trailing / in the image: the builder drops it.</numerusform>
            <numerusform>%Ln link targets lose their trailing / in the image: the builder drops it.</numerusform>
        </translation>
    </message>
    <message>
        <source>Link targets without their trailing / in the image</source>
        <translation>Link targets without their trailing / in the image</translation>
    </message>
    <message>
        <source>%1: %2 → %3</source>
        <translation>%1: %2 → %3</translation>
    </message>
    <message numerus="yes">
        <source>%Ln date(s) before 1900 or after 2155 read another year in the image, which holds the years 1900 to 2155 only (%1 reads %2).</source>
        <translation>
            <numerusform>%Ln date before 1900 or after 2155 reads another year in the image, which holds the years 1900 to 2155 only (%1 reads %2).</numerusform>
            <numerusform>%Ln dates before 1900 or after 2155 read another year in the image, which holds the years 1900 to 2155 only (%1 reads %2).</numerusform>
        </translation>
    </message>
    <message>
        <source>Dates that read another year</source>
        <translation>Dates that read another year</translation>
    </message>
    <message numerus="yes">
        <source>%Ln group(s) of names in one folder differ only in letter case, which Windows does not tell apart.</source>
        <translation>
            <numerusform>%Ln group of names in one folder differs only in letter case, which Windows does not tell apart.</numerusform>
            <numerusform>%Ln groups of names in one folder differ only in letter case, which Windows does not tell apart.</numerusform>
        </translation>
    </message>
    <message>
        <source>Names that differ only in letter case</source>
        <translation>Names that differ only in letter case</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>The details list the first %Ln of each kind.</source>
        <translation>
            <numerusform>The details list the first of each kind.</numerusform>
            <numerusform>The details list the first %Ln of each kind.</numerusform>
        </translation>
    </message>
    <message>
        <source>Private files and folders, readable by everyone in the image</source>
        <translation>Private files and folders, readable by everyone in the image</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are private (others may not read them): in the image everyone will be able to read them</source>
        <translation>
            <numerusform>%Ln file is private (others may not read it): in the image everyone will be able to read it</numerusform>
            <numerusform>%Ln files are private (others may not read them): in the image everyone will be able to read them</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders are private (others may not open them): in the image everyone will be able to read what they hold</source>
        <translation>
            <numerusform>%Ln folder is private (others may not open it): in the image everyone will be able to read what it holds</numerusform>
            <numerusform>%Ln folders are private (others may not open them): in the image everyone will be able to read what they hold</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 are private (others may not read or open them): in the image everyone will be able to read them and what the folders hold</source>
        <extracomment>%1 is the count of files, %2 the count of folders</extracomment>
        <translation>%1 and %2 are private (others may not read or open them): in the image everyone will be able to read them and what the folders hold</translation>
    </message>
    <message numerus="yes">
        <source>%Ln private files (others may not read them on disk) are readable by everyone in the image.</source>
        <translation>
            <numerusform>%Ln private file (others may not read it on disk) is readable by everyone in the image.</numerusform>
            <numerusform>%Ln private files (others may not read them on disk) are readable by everyone in the image.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln private folders (others may not open them on disk) are readable by everyone in the image, with what they hold.</source>
        <translation>
            <numerusform>%Ln private folder (others may not open it on disk) is readable by everyone in the image, with what it holds.</numerusform>
            <numerusform>%Ln private folders (others may not open them on disk) are readable by everyone in the image, with what they hold.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 that others may not read on disk are readable by everyone in the image, with what the folders hold.</source>
        <extracomment>%1 is the count of files, %2 the count of folders</extracomment>
        <translation>%1 and %2 that others may not read on disk are readable by everyone in the image, with what the folders hold.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln private files</source>
        <translation>
            <numerusform>%Ln private file</numerusform>
            <numerusform>%Ln private files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln private folders</source>
        <translation>
            <numerusform>%Ln private folder</numerusform>
            <numerusform>%Ln private folders</numerusform>
        </translation>
    </message>
    <message>
        <source>Build the image with them readable by everyone? Choose No to move them out of the folder or change their permissions first.</source>
        <translation>Build the image with them readable by everyone? Choose No to move them out of the folder or change their permissions first.</translation>
    </message>
    <message>
        <source>Build the image without the entries that cannot be read, and with the private ones readable by everyone? Choose No to change their permissions first.</source>
        <translation>Build the image without the entries that cannot be read, and with the private ones readable by everyone? Choose No to change their permissions first.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are too large for the image builder genisoimage (over %1 bytes), and xorriso, which can store them, is not used for this build. Split them or move them out</source>
        <translation>
            <numerusform>%Ln file is too large for the image builder genisoimage (over %1 bytes), and xorriso, which can store it, is not used for this build. Split it or move it out</numerusform>
            <numerusform>%Ln files are too large for the image builder genisoimage (over %1 bytes), and xorriso, which can store them, is not used for this build. Split them or move them out</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders cannot be read and would be left out of the image</source>
        <translation>
            <numerusform>%Ln folder cannot be read and would be left out of the image</numerusform>
            <numerusform>%Ln folders cannot be read and would be left out of the image</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 cannot be read and would be left out of the image</source>
        <extracomment>%1 is for the files, %2 for the folders</extracomment>
        <translation>%1 and %2 cannot be read and would be left out of the image</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are too large for the image builder xorriso (over %1 bytes). Split them or move them out</source>
        <translation>
            <numerusform>%Ln file is too large for the image builder xorriso (over %1 bytes). Split it or move it out</numerusform>
            <numerusform>%Ln files are too large for the image builder xorriso (over %1 bytes). Split them or move them out</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln link(s) have a target of 1,024 bytes or more, or with a part (a name between two &apos;/&apos;) longer than 255 bytes, which the image builder xorriso cannot write: shorten the target</source>
        <translation>
            <numerusform>%Ln link has a target of 1,024 bytes or more, or with a part (a name between two &apos;/&apos;) longer than 255 bytes, which the image builder xorriso cannot write: shorten the target</numerusform>
            <numerusform>%Ln links have a target of 1,024 bytes or more, or with a part (a name between two &apos;/&apos;) longer than 255 bytes, which the image builder xorriso cannot write: shorten their targets</numerusform>
        </translation>
    </message>
    <message>
        <source>Links whose targets xorriso cannot write</source>
        <translation>Links whose targets xorriso cannot write</translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries have a path on disk too long for the image builder genisoimage (4,096 bytes or more for a file, 4,093 for a folder, the folder&apos;s own path included): shorten their names or move the folder up</source>
        <translation>
            <numerusform>%Ln entry has a path on disk too long for the image builder genisoimage (4,096 bytes or more for a file, 4,093 for a folder, the folder&apos;s own path included): shorten its name or move the folder up</numerusform>
            <numerusform>%Ln entries have a path on disk too long for the image builder genisoimage (4,096 bytes or more for a file, 4,093 for a folder, the folder&apos;s own path included): shorten their names or move the folder up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries have a path on disk too long for the image builder xorriso (4,096 bytes or more, the folder&apos;s own path included): shorten their names or move the folder up</source>
        <translation>
            <numerusform>%Ln entry has a path on disk too long for the image builder xorriso (4,096 bytes or more, the folder&apos;s own path included): shorten its name or move the folder up</numerusform>
            <numerusform>%Ln entries have a path on disk too long for the image builder xorriso (4,096 bytes or more, the folder&apos;s own path included): shorten their names or move the folder up</numerusform>
        </translation>
    </message>
    <message>
        <source>Paths too long for the image builder</source>
        <translation>Paths too long for the image builder</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln date(s) before 1900 or after 2155 are stored as the nearest date the image holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</source>
        <translation>
            <numerusform>%Ln date before 1900 or after 2155 is stored as the nearest date the image holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</numerusform>
            <numerusform>%Ln dates before 1900 or after 2155 are stored as the nearest date the image holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</numerusform>
        </translation>
    </message>
    <message>
        <source>(They keep their form once renamed without * / : ; ? \ or emoji and within 103 characters.)</source>
        <translation>(They keep their form once renamed without * / : ; ? \ or emoji and within 103 characters.)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln links or special files are missing</source>
        <translation>
            <numerusform>%Ln link or special file is missing</numerusform>
            <numerusform>%Ln links or special files are missing</numerusform>
        </translation>
    </message>
    <message>
        <source>Links and special files, not in the Joliet tree (what Windows shows)</source>
        <translation>Links and special files, not in the Joliet tree (what Windows shows)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln date(s) before 1900 or after 2155 are kept in the Rock Ridge tree (what Linux shows) but stored in the Joliet tree (what Windows shows) as the nearest date it holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</source>
        <translation>
            <numerusform>%Ln date before 1900 or after 2155 is kept in the Rock Ridge tree (what Linux shows) but stored in the Joliet tree (what Windows shows) as the nearest date it holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</numerusform>
            <numerusform>%Ln dates before 1900 or after 2155 are kept in the Rock Ridge tree (what Linux shows) but stored in the Joliet tree (what Windows shows) as the nearest date it holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are too large for the image builder genisoimage (over %1 bytes), the only one in this copy of Tavrenix. Split them or move them out</source>
        <translation>
            <numerusform>%Ln file is too large for the image builder genisoimage (over %1 bytes), the only one in this copy of Tavrenix. Split it or move it out</numerusform>
            <numerusform>%Ln files are too large for the image builder genisoimage (over %1 bytes), the only one in this copy of Tavrenix. Split them or move them out</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder holds a bootable disc&apos;s boot files (%1), but the image does not start a computer: it holds them as plain files.</source>
        <translation>The folder holds a bootable disc&apos;s boot files (%1), but the image does not start a computer: it holds them as plain files.</translation>
    </message>
    <message>
        <source>Boot files of a bootable disc</source>
        <translation>Boot files of a bootable disc</translation>
    </message>
</context>
<context>
    <name>ImageDigest</name>
    <message>
        <source>Cannot read the image to compute its SHA-256: %1 (%2)</source>
        <translation>Cannot read the image to compute its SHA-256: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ImageVerifier</name>
    <message>
        <source>Cannot read the image: %1</source>
        <translation>Cannot read the image: %1</translation>
    </message>
    <message>
        <source>Wrong image size: the image says %1 bytes, the file has %2</source>
        <translation>Wrong image size: the image says %1 bytes, the file has %2</translation>
    </message>
    <message>
        <source>The image has no Joliet tree</source>
        <translation>The image has no Joliet tree</translation>
    </message>
    <message>
        <source>The image has no Rock Ridge records</source>
        <translation>The image has no Rock Ridge records</translation>
    </message>
    <message>
        <source>Cannot open the folder: %1</source>
        <translation>Cannot open the folder: %1</translation>
    </message>
    <message>
        <source>Unreadable folder: %1 (%2)</source>
        <translation>Unreadable folder: %1 (%2)</translation>
    </message>
    <message>
        <source>Unreadable folder in the image: %1 (%2)</source>
        <translation>Unreadable folder in the image: %1 (%2)</translation>
    </message>
    <message>
        <source>Twice in the image: %1</source>
        <translation>Twice in the image: %1</translation>
    </message>
    <message>
        <source>Missing from the image: %1</source>
        <translation>Missing from the image: %1</translation>
    </message>
    <message>
        <source>Not in the folder: %1</source>
        <translation>Not in the folder: %1</translation>
    </message>
    <message>
        <source>Different kind: %1 (folder: %2, image: %3)</source>
        <translation>Different kind: %1 (folder: %2, image: %3)</translation>
    </message>
    <message>
        <source>Unreadable Joliet folder in the image: %1 (%2)</source>
        <translation>Unreadable Joliet folder in the image: %1 (%2)</translation>
    </message>
    <message>
        <source>Joliet name twice in %1: &quot;%2&quot;</source>
        <translation>Joliet name twice in %1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Joliet name expected twice in %1: &quot;%2&quot;</source>
        <translation>Joliet name expected twice in %1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Missing from the Joliet tree: %1 (expected as &quot;%2&quot;)</source>
        <translation>Missing from the Joliet tree: %1 (expected as &quot;%2&quot;)</translation>
    </message>
    <message>
        <source>Not a folder in the Joliet tree: %1</source>
        <translation>Not a folder in the Joliet tree: %1</translation>
    </message>
    <message>
        <source>A folder in the Joliet tree: %1 (folder: %2)</source>
        <translation>A folder in the Joliet tree: %1 (folder: %2)</translation>
    </message>
    <message>
        <source>Not an empty file in the Joliet tree: %1 (folder: %2)</source>
        <translation>Not an empty file in the Joliet tree: %1 (folder: %2)</translation>
    </message>
    <message>
        <source>Not in the folder, in the Joliet tree: %1</source>
        <translation>Not in the folder, in the Joliet tree: %1</translation>
    </message>
    <message>
        <source>Too many files to compare: the names take more than 4 GiB</source>
        <translation>Too many files to compare: the names take more than 4 GiB</translation>
    </message>
    <message>
        <source>Unreadable: %1 (%2)</source>
        <translation>Unreadable: %1 (%2)</translation>
    </message>
    <message>
        <source>Different kind: %1 (folder: %2, image: file)</source>
        <translation>Different kind: %1 (folder: %2, image: file)</translation>
    </message>
    <message>
        <source>Different size%1: %2 (folder: %3 bytes, image: %4 bytes)</source>
        <translation>Different size%1: %2 (folder: %3 bytes, image: %4 bytes)</translation>
    </message>
    <message>
        <source> in the Joliet tree</source>
        <translation> in the Joliet tree</translation>
    </message>
    <message>
        <source>Changed while being compared: %1</source>
        <translation>Changed while being compared: %1</translation>
    </message>
    <message>
        <source>Unreadable in the image: %1 (%2)</source>
        <translation>Unreadable in the image: %1 (%2)</translation>
    </message>
    <message>
        <source>Different content%1: %2 (first difference at byte %3)</source>
        <translation>Different content%1: %2 (first difference at byte %3)</translation>
    </message>
    <message>
        <source>Different link target: %1 (folder: %2, image: %3)</source>
        <translation>Different link target: %1 (folder: %2, image: %3)</translation>
    </message>
</context>
<context>
    <name>IsoImageReader</name>
    <message>
        <source>a record is shorter than its fixed part</source>
        <translation>a record is shorter than its fixed part</translation>
    </message>
    <message>
        <source>a record runs past the end of its sector</source>
        <translation>a record runs past the end of its sector</translation>
    </message>
    <message>
        <source>a record&apos;s location or size disagrees with itself</source>
        <translation>a record&apos;s location or size disagrees with itself</translation>
    </message>
    <message>
        <source>a record&apos;s location is out of range</source>
        <translation>a record&apos;s location is out of range</translation>
    </message>
    <message>
        <source>a record&apos;s name runs past the record</source>
        <translation>a record&apos;s name runs past the record</translation>
    </message>
    <message>
        <source>in the folder at block %1: %2</source>
        <translation>in the folder at block %1: %2</translation>
    </message>
    <message>
        <source>cannot open the image: %1</source>
        <translation>cannot open the image: %1</translation>
    </message>
    <message>
        <source>the image is not a regular file</source>
        <translation>the image is not a regular file</translation>
    </message>
    <message>
        <source>not an ISO 9660 image: it ends before its volume descriptors</source>
        <translation>not an ISO 9660 image: it ends before its volume descriptors</translation>
    </message>
    <message>
        <source>not an ISO 9660 image: no volume descriptor at sector %1</source>
        <translation>not an ISO 9660 image: no volume descriptor at sector %1</translation>
    </message>
    <message>
        <source>the primary volume descriptor&apos;s sizes are damaged</source>
        <translation>the primary volume descriptor&apos;s sizes are damaged</translation>
    </message>
    <message>
        <source>the root folder&apos;s record is damaged: %1</source>
        <translation>the root folder&apos;s record is damaged: %1</translation>
    </message>
    <message>
        <source>not an ISO 9660 image: no primary volume descriptor</source>
        <translation>not an ISO 9660 image: no primary volume descriptor</translation>
    </message>
    <message>
        <source>bytes %1 to %2 lie outside the image of %3 bytes</source>
        <translation>bytes %1 to %2 lie outside the image of %3 bytes</translation>
    </message>
    <message>
        <source>the image ends early</source>
        <translation>the image ends early</translation>
    </message>
    <message>
        <source>cannot read the image: %1</source>
        <translation>cannot read the image: %1</translation>
    </message>
    <message>
        <source>it lies outside the image</source>
        <translation>it lies outside the image</translation>
    </message>
    <message>
        <source>in the folder at block %1, at byte %2: %3</source>
        <translation>in the folder at block %1, at byte %2: %3</translation>
    </message>
    <message>
        <source>a record&apos;s system use continues more than %1 times</source>
        <translation>a record&apos;s system use continues more than %1 times</translation>
    </message>
    <message>
        <source>a continuation area is longer than %1 bytes</source>
        <translation>a continuation area is longer than %1 bytes</translation>
    </message>
    <message>
        <source>a continuation area: %1</source>
        <translation>a continuation area: %1</translation>
    </message>
    <message>
        <source>the link to a moved folder leads to block %1, which holds no folder</source>
        <translation>the link to a moved folder leads to block %1, which holds no folder</translation>
    </message>
    <message>
        <source>the image is not open</source>
        <translation>the image is not open</translation>
    </message>
    <message>
        <source>the folder at block %1 claims %2 bytes of records</source>
        <translation>the folder at block %1 claims %2 bytes of records</translation>
    </message>
    <message>
        <source>the folder at block %1 lies outside the image</source>
        <translation>the folder at block %1 lies outside the image</translation>
    </message>
    <message>
        <source>the folder at block %1 is reached twice: the folders form a loop</source>
        <translation>the folder at block %1 is reached twice: the folders form a loop</translation>
    </message>
    <message>
        <source>a folder is marked as continuing in another extent</source>
        <translation>a folder is marked as continuing in another extent</translation>
    </message>
    <message>
        <source>a Joliet name has an odd length</source>
        <translation>a Joliet name has an odd length</translation>
    </message>
    <message>
        <source>a record has no usable name</source>
        <translation>a record has no usable name</translation>
    </message>
    <message>
        <source>the data of &quot;%1&quot; lies outside the image</source>
        <translation>the data of &quot;%1&quot; lies outside the image</translation>
    </message>
    <message>
        <source>a record&apos;s mode and flags disagree on whether it is a folder</source>
        <translation>a record&apos;s mode and flags disagree on whether it is a folder</translation>
    </message>
    <message>
        <source>the names take more than %1 bytes</source>
        <translation>the names take more than %1 bytes</translation>
    </message>
    <message>
        <source>the image has no Joliet tree</source>
        <translation>the image has no Joliet tree</translation>
    </message>
    <message>
        <source>a link target&apos;s entry is shorter than its header</source>
        <translation>a link target&apos;s entry is shorter than its header</translation>
    </message>
    <message>
        <source>a link target&apos;s part runs past its entry</source>
        <translation>a link target&apos;s part runs past its entry</translation>
    </message>
    <message>
        <source>a link target is longer than %1 bytes</source>
        <translation>a link target is longer than %1 bytes</translation>
    </message>
    <message>
        <source>a system use entry runs past its area</source>
        <translation>a system use entry runs past its area</translation>
    </message>
    <message>
        <source>a record has two names</source>
        <translation>a record has two names</translation>
    </message>
    <message>
        <source>a name is longer than %1 bytes</source>
        <translation>a name is longer than %1 bytes</translation>
    </message>
    <message>
        <source>a continuation entry disagrees with itself</source>
        <translation>a continuation entry disagrees with itself</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; in several extents is cut short: the folder ends before its last part</source>
        <translation>the file &quot;%1&quot; in several extents is cut short: the folder ends before its last part</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; in several extents goes on in a folder&apos;s record</source>
        <translation>the file &quot;%1&quot; in several extents goes on in a folder&apos;s record</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; in several extents goes on under another name</source>
        <translation>the file &quot;%1&quot; in several extents goes on under another name</translation>
    </message>
    <message>
        <source>the parts of the file &quot;%1&quot; in several extents disagree on its name or kind</source>
        <translation>the parts of the file &quot;%1&quot; in several extents disagree on its name or kind</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; is split into more than %2 extents</source>
        <translation>the file &quot;%1&quot; is split into more than %2 extents</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is marked as continuing in another extent, but only a file&apos;s data can</source>
        <translation>&quot;%1&quot; is marked as continuing in another extent, but only a file&apos;s data can</translation>
    </message>
    <message>
        <source>extent %1 of &quot;%2&quot; lies outside the image</source>
        <translation>extent %1 of &quot;%2&quot; lies outside the image</translation>
    </message>
    <message>
        <source>the extents of &quot;%1&quot; overlap</source>
        <translation>the extents of &quot;%1&quot; overlap</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tavrenix v1.4 Fr - traduit by Pellorin || </source>
        <translation>Tavrenix v1.4 En - translated by Pellorin || </translation>
    </message>
    <message>
        <source>Nom de l&apos;image ISO :</source>
        <translation>ISO Image Name:</translation>
    </message>
    <message>
        <source>Made By Ostrawel</source>
        <translation>Made By Ostrawel</translation>
    </message>
    <message>
        <source>Taille en Octets:</source>
        <translation>Size in Bytes:</translation>
    </message>
    <message>
        <source>Traduit par Pellorin</source>
        <translation>Translated by Pellorin</translation>
    </message>
    <message>
        <source>Charset :</source>
        <translation>Charset:</translation>
    </message>
    <message>
        <source>Dossier à Convertir</source>
        <translation>Folder to Convert</translation>
    </message>
    <message>
        <source>ISO de Destination</source>
        <translation>Destination ISO</translation>
    </message>
    <message>
        <source>Générer l&apos;ISO</source>
        <translation>Generate ISO</translation>
    </message>
    <message>
        <source>Image ISO</source>
        <translation>ISO Image</translation>
    </message>
    <message>
        <source>Masquer Mkisofs</source>
        <translation>Hide Mkisofs</translation>
    </message>
    <message>
        <source>Choisissez le répertoire à convertir en ISO</source>
        <translation>Choose the folder to convert to ISO</translation>
    </message>
    <message>
        <source>%1 — se fermera à la fin de la génération</source>
        <translation>%1 — will close when the build ends</translation>
    </message>
    <message>
        <source>Arrêter</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Vérification… %1</source>
        <translation>Verifying… %1</translation>
    </message>
    <message>
        <source>Ouvrir le dossier</source>
        <translation>Open folder</translation>
    </message>
</context>
<context>
    <name>ProgressLine</name>
    <message>
        <source>Checking the folder…</source>
        <translation>Checking the folder…</translation>
    </message>
    <message>
        <source>Building the image…</source>
        <translation>Building the image…</translation>
    </message>
    <message>
        <source>Building: %1</source>
        <translation>Building: %1</translation>
    </message>
    <message>
        <source>Verifying the image…</source>
        <translation>Verifying the image…</translation>
    </message>
    <message>
        <source>Verifying: %1</source>
        <translation>Verifying: %1</translation>
    </message>
    <message>
        <source>%1 — finish expected at %2</source>
        <translation>%1 — finish expected at %2</translation>
    </message>
</context>
<context>
    <name>ScriptedBuild</name>
    <message>
        <source>Building anyway (--yes).</source>
        <translation>Building anyway (--yes).</translation>
    </message>
    <message>
        <source>Build anyway? [y/N] </source>
        <extracomment>The question on a terminal; the letter in brackets is the answer Yes (see &quot;y&quot;)</extracomment>
        <translation>Build anyway? [y/N] </translation>
    </message>
    <message>
        <source>y</source>
        <extracomment>The first letter of the answer Yes on a terminal, as in &quot;[y/N]&quot;</extracomment>
        <translation>y</translation>
    </message>
    <message>
        <source>Nothing was built: the question was answered No. Run again with --yes to build anyway.</source>
        <translation>Nothing was built: the question was answered No. Run again with --yes to build anyway.</translation>
    </message>
    <message>
        <source>The image %1 is built and verified, but its SHA-256 could not be written to %2: %3</source>
        <translation>The image %1 is built and verified, but its SHA-256 could not be written to %2: %3</translation>
    </message>
    <message>
        <source>The report could not be written to %1: %2</source>
        <translation>The report could not be written to %1: %2</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be read: %2.</source>
        <translation>The folder &quot;%1&quot; cannot be read: %2.</translation>
    </message>
    <message>
        <source>The volume label &quot;%1&quot; has %2 characters; a label has at most %3. Shorten the label.</source>
        <translation>The volume label &quot;%1&quot; has %2 characters; a label has at most %3. Shorten the label.</translation>
    </message>
</context>
<context>
    <name>StagedImageFile</name>
    <message>
        <source>Cannot create the image file in %1: %2</source>
        <translation>Cannot create the image file in %1: %2</translation>
    </message>
    <message>
        <source>Cannot write the image file %1: %2</source>
        <translation>Cannot write the image file %1: %2</translation>
    </message>
    <message>
        <source>The image %1 was not written: its data could not be stored on the disk (%2).</source>
        <translation>The image %1 was not written: its data could not be stored on the disk (%2).</translation>
    </message>
</context>
<context>
    <name>StartFolder</name>
    <message>
        <source>The folder name given is empty.</source>
        <translation>The folder name given is empty.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>The folder &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder: Tavrenix converts whole folders.</source>
        <translation>&quot;%1&quot; is not a folder: Tavrenix converts whole folders.</translation>
    </message>
</context>
<context>
    <name>VolumeLabel</name>
    <message>
        <source>The volume label &quot;%1&quot; cannot be written in the charset %2. Change the label or the charset.</source>
        <translation>The volume label &quot;%1&quot; cannot be written in the charset %2. Change the label or the charset.</translation>
    </message>
    <message>
        <source>The volume label &quot;%1&quot; takes %2 bytes in the charset %3; an image allows at most %4. Shorten the label.</source>
        <translation>The volume label &quot;%1&quot; takes %2 bytes in the charset %3; an image allows at most %4. Shorten the label.</translation>
    </message>
</context>
<context>
    <name>WalkedFolder</name>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>symbolic link</source>
        <translation>symbolic link</translation>
    </message>
    <message>
        <source>FIFO</source>
        <translation>FIFO</translation>
    </message>
    <message>
        <source>socket</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>character device</source>
        <translation>character device</translation>
    </message>
    <message>
        <source>block device</source>
        <translation>block device</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>entry</translation>
    </message>
</context>
</TS>
