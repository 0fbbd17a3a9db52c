<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>BuildOutcomeText</name>
    <message>
        <source> (the folder is in the image, empty)</source>
        <translation> (le dossier est dans l&apos;image, vide)</translation>
    </message>
    <message>
        <source>All Done !</source>
        <translation>Terminé !</translation>
    </message>
    <message>
        <source>The image was read back and verified: %1 and %2 compared with the folder.</source>
        <extracomment>%1 is the count of files, %2 the count of bytes</extracomment>
        <translation>L&apos;image a été relue et vérifiée&#xa0;: %1 et %2 comparés avec le dossier.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln fichier</numerusform>
            <numerusform>%Ln fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files could not be read and are not in the image.</source>
        <translation>
            <numerusform>%Ln fichier n&apos;a pas pu être lu et n&apos;est pas dans l&apos;image.</numerusform>
            <numerusform>%Ln fichiers n&apos;ont pas pu être lus et ne sont pas dans l&apos;image.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders could not be read and are in the image, empty.</source>
        <translation>
            <numerusform>%Ln dossier n&apos;a pas pu être lu et est dans l&apos;image, vide.</numerusform>
            <numerusform>%Ln dossiers n&apos;ont pas pu être lus et sont dans l&apos;image, vides.</numerusform>
        </translation>
    </message>
    <message>
        <source>The image was not written: read back, it does not match the folder (%1):</source>
        <translation>L&apos;image n&apos;a pas été écrite&#xa0;: relue, elle ne correspond pas au dossier (%1)&#xa0;:</translation>
    </message>
    <message numerus="yes">
        <source>%Ln differences</source>
        <translation>
            <numerusform>%Ln différence</numerusform>
            <numerusform>%Ln différences</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more, listed in the details</source>
        <translation>
            <numerusform>… et %Ln autre, listée dans les détails</numerusform>
            <numerusform>… et %Ln autres, listées dans les détails</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… et %Ln autre</numerusform>
            <numerusform>… et %Ln autres</numerusform>
        </translation>
    </message>
    <message>
        <source>The image builder crashed</source>
        <translation>Le générateur d&apos;images s&apos;est arrêté brutalement</translation>
    </message>
    <message>
        <source>The image builder failed with exit code %1</source>
        <translation>Le générateur d&apos;images a échoué avec le code de sortie %1</translation>
    </message>
    <message>
        <source> without writing any message</source>
        <translation> sans écrire aucun message</translation>
    </message>
    <message>
        <source>The image builder could not be started: %1</source>
        <translation>Le générateur d&apos;images n&apos;a pas pu être lancé&#xa0;: %1</translation>
    </message>
    <message>
        <source>The image was not written: the folder %1 ran out of space. The image needs %2 bytes; %3 bytes were written before the disk was full.</source>
        <translation>L&apos;image n&apos;a pas été écrite&#xa0;: le dossier %1 manque de place. L&apos;image a besoin de %2 octets&#xa0;; %3 octets ont été écrits avant que le disque soit plein.</translation>
    </message>
    <message>
        <source>The build was stopped; the image %1 was not written.</source>
        <translation>La génération a été arrêtée&#xa0;; l&apos;image %1 n&apos;a pas été écrite.</translation>
    </message>
    <message>
        <source>%1 — fin estimée à %2</source>
        <translation>%1 — fin estimée à %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>an entry and why it could not be read</comment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Files and folders that could not be read</source>
        <translation>Fichiers et dossiers qui n&apos;ont pas pu être lus</translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries got a shortened ISO 9660 name, which Rock Ridge and Joliet readers do not show.</source>
        <translation>
            <numerusform>%Ln entrée a reçu un nom ISO 9660 raccourci, que les lecteurs Rock Ridge et Joliet n&apos;affichent pas.</numerusform>
            <numerusform>%Ln entrées ont reçu un nom ISO 9660 raccourci, que les lecteurs Rock Ridge et Joliet n&apos;affichent pas.</numerusform>
        </translation>
    </message>
    <message>
        <source>Messages of the image builder</source>
        <translation>Messages du générateur d&apos;images</translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage, which cannot store files of 4 GiB or more.</source>
        <translation>L&apos;image a été créée par xorriso, et non par genisoimage, qui ne peut pas stocker de fichiers de 4&#xa0;Gio ou plus.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage, which cannot store some of the folder&apos;s links or deep folders.</source>
        <translation>L&apos;image a été créée par xorriso, et non par genisoimage, qui ne peut pas stocker certains liens ou dossiers profonds du dossier.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage: SOURCE_DATE_EPOCH is set, and only xorriso makes the same image of the same folder every time.</source>
        <translation>L&apos;image a été créée par xorriso, et non par genisoimage&#xa0;: SOURCE_DATE_EPOCH est définie, et seul xorriso crée à chaque fois la même image du même dossier.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, as the command line asked.</source>
        <translation>L&apos;image a été créée par xorriso, comme la ligne de commande le demandait.</translation>
    </message>
    <message>
        <source>The image was made by xorriso, the only image builder in this copy of Tavrenix.</source>
        <translation>L&apos;image a été créée par xorriso, le seul générateur d&apos;images de cette copie de Tavrenix.</translation>
    </message>
    <message>
        <source>The image was made by xorriso.</source>
        <translation>L&apos;image a été créée par xorriso.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files of 4 GiB or more are stored in several extents (ISO level 3): Linux reads them whole; other systems may not read them whole.</source>
        <translation>
            <numerusform>%Ln fichier de 4&#xa0;Gio ou plus est stocké en plusieurs extents (niveau ISO 3)&#xa0;: Linux le lit en entier&#xa0;; d&apos;autres systèmes peuvent ne pas le lire en entier.</numerusform>
            <numerusform>%Ln fichiers de 4&#xa0;Gio ou plus sont stockés en plusieurs extents (niveau ISO 3)&#xa0;: Linux les lit en entier&#xa0;; d&apos;autres systèmes peuvent ne pas les lire en entier.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders could not be read and are not in the image.</source>
        <translation>
            <numerusform>%Ln dossier n&apos;a pas pu être lu et n&apos;est pas dans l&apos;image.</numerusform>
            <numerusform>%Ln dossiers n&apos;ont pas pu être lus et ne sont pas dans l&apos;image.</numerusform>
        </translation>
    </message>
    <message>
        <source>The image was made by xorriso, not genisoimage, which cannot write some of the folder&apos;s names or its volume label in the Joliet tree.</source>
        <translation>L&apos;image a été créée par xorriso, et non par genisoimage, qui ne peut écrire certains noms du dossier ou son nom de volume dans l&apos;arborescence Joliet.</translation>
    </message>
    <message>
        <source>Read back, the image does not match the folder</source>
        <translation>Relue, l&apos;image ne correspond pas au dossier</translation>
    </message>
    <message>
        <source>This version of the image builder damages the image of a folder that holds many long names or links with long targets: shorten them, or spread them over several folders, and build again.</source>
        <translation>Cette version du générateur d&apos;images abîme l&apos;image d&apos;un dossier qui contient beaucoup de noms longs ou de liens aux cibles longues&#xa0;: raccourcissez-les, ou répartissez-les entre plusieurs dossiers, puis relancez la génération.</translation>
    </message>
</context>
<context>
    <name>BuildRequest</name>
    <message>
        <source>Please select a folder.</source>
        <translation>Veuillez choisir un dossier.</translation>
    </message>
    <message>
        <source>Please select the iso output.</source>
        <translation>Veuillez choisir l&apos;image ISO à écrire.</translation>
    </message>
    <message>
        <source>Select an output path out of the folder path</source>
        <translation>Choisissez une image hors du dossier à convertir</translation>
    </message>
    <message>
        <source>SOURCE_DATE_EPOCH must be a count of seconds since 1970 in digits only, no later than the end of 2155. Correct it or unset it.</source>
        <translation>SOURCE_DATE_EPOCH doit être un nombre de secondes depuis 1970, en chiffres seulement, au plus tard à la fin de 2155. Corrigez-la ou retirez-la.</translation>
    </message>
</context>
<context>
    <name>BuilderChoiceText</name>
    <message>
        <source>This copy of Tavrenix does not embed the image builder %1; it embeds: %2.</source>
        <translation>Cette copie de Tavrenix n&apos;intègre pas le générateur d&apos;images %1&#xa0;; elle intègre&#xa0;: %2.</translation>
    </message>
</context>
<context>
    <name>BuilderConsoleWindow</name>
    <message>
        <source>Console de Mkisofs</source>
        <translation>Console de Mkisofs</translation>
    </message>
    <message>
        <source>Copie tout le texte de la console dans le presse-papiers (Ctrl+Maj+C)</source>
        <translation>Copie tout le texte de la console dans le presse-papiers (Ctrl+Maj+C)</translation>
    </message>
    <message>
        <source>&amp;Copier tout</source>
        <translation>&amp;Copier tout</translation>
    </message>
    <message>
        <source>Enregistre le texte de la console dans un fichier (Ctrl+S)</source>
        <translation>Enregistre le texte de la console dans un fichier (Ctrl+S)</translation>
    </message>
    <message>
        <source>&amp;Enregistrer…</source>
        <translation>&amp;Enregistrer…</translation>
    </message>
    <message>
        <source>Ferme la console (Échap)</source>
        <translation>Ferme la console (Échap)</translation>
    </message>
    <message>
        <source>&amp;Fermer</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Texte (*.txt)</source>
        <translation>Texte (*.txt)</translation>
    </message>
    <message>
        <source>%1 : dossier privé du générateur et de ses bibliothèques, supprimé à la fin de la génération</source>
        <translation>%1 : dossier privé du générateur et de ses bibliothèques, supprimé à la fin de la génération</translation>
    </message>
    <message>
        <source>La console n&apos;a pas pu être enregistrée dans %1 :
%2</source>
        <translation>La console n&apos;a pas pu être enregistrée dans %1 :
%2</translation>
    </message>
</context>
<context>
    <name>BuilderPayload</name>
    <message>
        <source>does not exist</source>
        <translation>n&apos;existe pas</translation>
    </message>
    <message>
        <source>not a directory</source>
        <translation>n&apos;est pas un répertoire</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>permission refusée</translation>
    </message>
    <message>
        <source>read-only file system</source>
        <translation>système de fichiers en lecture seule</translation>
    </message>
    <message>
        <source>no space left on device</source>
        <translation>plus d&apos;espace libre sur le périphérique</translation>
    </message>
    <message>
        <source>mounted noexec</source>
        <translation>monté avec noexec</translation>
    </message>
    <message>
        <source>Resource %1 not found</source>
        <translation>Ressource %1 introuvable</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Impossible de créer le fichier %1</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>an error and its cause</comment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>a directory and why it was passed over</comment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>No temporary directory can hold the image builder:
%1
Set TMPDIR to a writable directory that allows programs to run.</source>
        <translation>Aucun répertoire temporaire ne peut accueillir le générateur d&apos;images&#xa0;:
%1
Donnez à TMPDIR un répertoire accessible en écriture où des programmes peuvent s&apos;exécuter.</translation>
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
        <translation># ISO 8859-1 Albanais, basque, catalan, danois, néerlandais, anglais, féroïen, français, finnois, allemand, islandais, irlandais, italien, norvégien, portugais, romanche, écossais, espagnol, suédois. Couvre aussi l&apos;afrikaans et le swahili. Ce codage sert donc dans les Amériques, en Europe de l&apos;Ouest, en Océanie et dans une grande partie de l&apos;Afrique.

# ISO 8859-2 Bosnien, croate, tchèque, hongrois, polonais, roumain, serbe (en transcription latine), serbo-croate, slovaque, slovène, haut-sorabe et bas-sorabe

# ISO 8859-3 Turc, maltais et espéranto

# ISO 8859-4 Estonien, letton, lituanien, groenlandais et same

# ISO 8859-5 Russe, ukrainien ou biélorusse

# ISO 8859-6 Alphabet arabe, mais il manque de nombreux glyphes nécessaires : il n&apos;a donc jamais été très répandu.

# ISO 8859-7 Alphabet grec

# ISO 8859-8 Lettres hébraïques (consonnes seulement, sans les signes vocaliques).

# ISO 8859-9 Langues turques

# ISO 8859-10 Langues nordiques (danois et suédois de Finlande)

# ISO 8859-11 Thaï

# ISO 8859-13 Langues baltes (Lituanie, Lettonie)

# ISO 8859-14 Gaélique, gallois et breton.

# ISO 8859-15 Anglais, français, allemand, espagnol et portugais

# ISO 8859-16 Albanais, croate, hongrois, italien, polonais, roumain et slovène, mais aussi finnois, français, allemand et gaélique irlandais (nouvelle orthographe). Il se distingue des autres normes ISO 8859 en ce qu&apos;il n&apos;a presque aucun symbole, pour inclure autant de lettres que possible.

#ISO-2022-JP Codage très répandu pour le japonais

# ARMSCII-8 Arménien

# TIS-620 Thaï

# MuleLao-1 Lao

# VISCII Vietnamien

# KOI8-T Tadjik

# KOI8-R  Russe, bulgare

# KOI8-U  Ukrainien

# EUC-JP Japonais

# EUC-CN Chinois

# EUC-KR Coréen

#CP437   MS-DOS États-Unis

#CP737   Grec

#CP775   Langues baltes (1)

#CP850   MS-DOS multilingue (Latin-1)

#CP852   MS-DOS slave (Latin-2)

#CP855   IBM cyrillique

#CP857   IBM turc

#CP860   MS-DOS portugais

#CP861   MS-DOS islandais

#CP862   Hébreu

#CP863   MS-DOS français canadien

#CP865   MS-DOS langues nordiques

#CP866   MS-DOS russe

#CP869   IBM grec moderne

#CP874   MS-DOS thaï

#CP932   Japonais

#CP936  Chinois (République populaire de Chine)

#CP949   Coréen

#CP950   Chinois (Hong Kong)

#CP1250  Windows Latin-2

#CP1251  Windows cyrillique

#CP1252  Windows Latin-1

#CP1253  Windows grec

#CP1254  Windows turc

#CP1255  Windows hébreu

#CP1256  Windows arabe

#CP1257  Windows balte (1)

#CP1258  Windows vietnamien

# UTF-8 Unicode complet</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Turns a folder into an ISO 9660 CD image, with Joliet and Rock Ridge names.</source>
        <translation>Convertit un dossier en image CD ISO 9660, avec des noms Joliet et Rock Ridge.</translation>
    </message>
    <message>
        <source>Displays this help and exits.</source>
        <translation>Affiche cette aide et quitte.</translation>
    </message>
    <message>
        <source>Displays the version and exits.</source>
        <translation>Affiche la version et quitte.</translation>
    </message>
    <message>
        <source>folder</source>
        <extracomment>The value&apos;s name of --build in the list of --help
----------
The argument&apos;s name in the list of --help</extracomment>
        <translation>dossier</translation>
    </message>
    <message>
        <source>The folder to convert, chosen as in the folder dialog.</source>
        <translation>Le dossier à convertir, choisi comme dans la boîte de choix du dossier.</translation>
    </message>
    <message>
        <source>[folder]</source>
        <extracomment>The argument in the usage line of --help</extracomment>
        <translation>[dossier]</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1&#xa0;: %2
Saisissez «&#xa0;%1 --help&#xa0;» pour plus d&apos;informations.
</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [folder]
</source>
        <translation>Utilisation&#xa0;: %1 [options] [dossier]
</translation>
    </message>
    <message>
        <source>Only one folder can be given.</source>
        <translation>Un seul dossier peut être indiqué.</translation>
    </message>
    <message>
        <source>Builds every image with this image builder (embedded: %1); without it, genisoimage builds what it can and xorriso the rest.</source>
        <translation>Crée chaque image avec ce générateur d&apos;images (intégrés&#xa0;: %1)&#xa0;; sans elle, genisoimage crée ce qu&apos;il peut et xorriso le reste.</translation>
    </message>
    <message>
        <source>name</source>
        <extracomment>The value&apos;s name of --charset in the list of --help
----------
The value&apos;s name of --builder in the list of --help</extracomment>
        <translation>nom</translation>
    </message>
    <message>
        <source>Unknown image builder &apos;%1&apos;: the builders are genisoimage and xorriso.</source>
        <translation>Générateur d&apos;images «&#xa0;%1&#xa0;» inconnu&#xa0;: les générateurs sont genisoimage et xorriso.</translation>
    </message>
    <message>
        <source>Builds the image of this folder without the window, then exits (see the exit statuses below).</source>
        <translation>Crée l&apos;image de ce dossier sans la fenêtre, puis quitte (voir les codes de sortie plus bas).</translation>
    </message>
    <message>
        <source>With --build: the image file to write.</source>
        <translation>Avec --build&#xa0;: le fichier image à écrire.</translation>
    </message>
    <message>
        <source>image</source>
        <extracomment>The value&apos;s name of --output in the list of --help</extracomment>
        <translation>image</translation>
    </message>
    <message>
        <source>With --build: the volume label (else the window&apos;s default).</source>
        <translation>Avec --build&#xa0;: le nom de volume (sinon celui de la fenêtre par défaut).</translation>
    </message>
    <message>
        <source>text</source>
        <extracomment>The value&apos;s name of --label in the list of --help</extracomment>
        <translation>texte</translation>
    </message>
    <message>
        <source>With --build: the charset of the file names, one of the window&apos;s list (else the locale&apos;s).</source>
        <translation>Avec --build&#xa0;: le jeu de caractères des noms de fichiers, un de ceux de la liste de la fenêtre (sinon celui de la locale).</translation>
    </message>
    <message>
        <source>With --build: answers Yes to the question about unreadable or private entries.</source>
        <translation>Avec --build&#xa0;: répond Oui à la question sur les éléments illisibles ou privés.</translation>
    </message>
    <message>
        <source>With --build: writes a JSON report of the build to this file (&apos;-&apos;: standard output).</source>
        <translation>Avec --build&#xa0;: écrit un rapport JSON de la création dans ce fichier («&#xa0;-&#xa0;»&#xa0;: la sortie standard).</translation>
    </message>
    <message>
        <source>file</source>
        <extracomment>The value&apos;s name of --report in the list of --help</extracomment>
        <translation>fichier</translation>
    </message>
    <message>
        <source>With --build: writes the image&apos;s SHA-256 to IMAGE.sha256 and into the report.</source>
        <translation>Avec --build&#xa0;: écrit le SHA-256 de l&apos;image dans IMAGE.sha256 et dans le rapport.</translation>
    </message>
    <message>
        <source>With --build: tells nothing but errors.</source>
        <translation>Avec --build&#xa0;: n&apos;indique que les erreurs.</translation>
    </message>
    <message>
        <source>With --build: tells the details of the outcome too.</source>
        <translation>Avec --build&#xa0;: indique aussi les détails du résultat.</translation>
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
        <translation>Codes de sortie de --build&#xa0;:
  0  l&apos;image est créée et vérifiée
  1  la création a échoué (générateur, disque, vérification)
  2  la ligne de commande est erronée
  3  refusé avant la création (les problèmes sont listés)
  4  décliné&#xa0;: une question a reçu la réponse Non (voir --yes)
  128+N  arrêté par le signal N (SIGINT, SIGTERM, SIGHUP)
</translation>
    </message>
    <message>
        <source>--output, --label, --charset, --yes, --report, --sha256, --quiet and --verbose go with --build.</source>
        <translation>--output, --label, --charset, --yes, --report, --sha256, --quiet et --verbose vont avec --build.</translation>
    </message>
    <message>
        <source>--build takes the folder as its value: no other folder can be given.</source>
        <translation>--build prend le dossier pour valeur&#xa0;: aucun autre dossier ne peut être donné.</translation>
    </message>
    <message>
        <source>--build needs a folder.</source>
        <translation>--build demande un dossier.</translation>
    </message>
    <message>
        <source>--build needs --output and the image file to write.</source>
        <translation>--build demande --output et le fichier image à écrire.</translation>
    </message>
    <message>
        <source>Unknown charset &apos;%1&apos;: the charsets are %2.</source>
        <translation>Jeu de caractères «&#xa0;%1&#xa0;» inconnu&#xa0;: les jeux de caractères sont %2.</translation>
    </message>
    <message>
        <source>--report needs a file name, or &apos;-&apos; for standard output.</source>
        <translation>--report demande un nom de fichier, ou «&#xa0;-&#xa0;» pour la sortie standard.</translation>
    </message>
    <message>
        <source>--quiet and --verbose cannot go together.</source>
        <translation>--quiet et --verbose ne vont pas ensemble.</translation>
    </message>
    <message>
        <source>The manual page tavrenix(1) tells more of the build without the window.
</source>
        <translation>La page de manuel tavrenix(1) en dit plus sur la création sans la fenêtre.
</translation>
    </message>
    <message>
        <source>  or:  %1 --build folder --output image [options]
</source>
        <translation>         ou&#xa0;: %1 --build dossier --output image [options]
</translation>
    </message>
    <message>
        <source>Builds every image with this image builder; this copy of Tavrenix embeds only %1, which builds every image anyway.</source>
        <translation>Crée chaque image avec ce générateur d&apos;images&#xa0;; cette copie de Tavrenix n&apos;intègre que %1, qui crée de toute façon toutes les images.</translation>
    </message>
    <message>
        <source>Unknown image builder &apos;%1&apos;: this copy of Tavrenix embeds only %2.</source>
        <translation>Générateur d&apos;images «&#xa0;%1&#xa0;» inconnu&#xa0;: cette copie de Tavrenix n&apos;intègre que %2.</translation>
    </message>
    <message>
        <source>tavrenix: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); tavrenix --build builds an image without one.
</source>
        <translation>tavrenix&#xa0;: aucun écran où ouvrir la fenêtre (ni DISPLAY ni WAYLAND_DISPLAY n&apos;est défini)&#xa0;; tavrenix --build crée une image sans écran.
</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>%1 is ready</source>
        <translation>%1 est prêt</translation>
    </message>
    <message>
        <source>%1 was not built</source>
        <translation>%1 n&apos;a pas été créé</translation>
    </message>
    <message>
        <source>The ISO image was built.</source>
        <translation>L&apos;image ISO a été créée.</translation>
    </message>
    <message>
        <source>The image build failed: Tavrenix shows why.</source>
        <translation>La création de l&apos;image a échoué&#xa0;: Tavrenix indique pourquoi.</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ouvrir le dossier</translation>
    </message>
</context>
<context>
    <name>FileManager</name>
    <message>
        <source>No file manager could open the folder %1.</source>
        <translation>Aucun gestionnaire de fichiers n&apos;a pu ouvrir le dossier %1.</translation>
    </message>
</context>
<context>
    <name>FolderCheckText</name>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <comment>a quoted name</comment>
        <translation>«&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>the items of a list but the last</comment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <comment>a list&apos;s last item</comment>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 ou %2</translation>
    </message>
    <message>
        <source>%1 (the same first 103 bytes)</source>
        <translation>%1 (mêmes 103 premiers octets)</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <comment>names in a folder</comment>
        <translation>%1 dans %2</translation>
    </message>
    <message>
        <source>The image builder does not know the charset %1. Choose another one</source>
        <translation>Le générateur d&apos;images ne connaît pas le jeu de caractères %1. Choisissez-en un autre</translation>
    </message>
    <message numerus="yes">
        <source>The image needs at least %1 but only %2 are free at the output folder. Free some space or choose another folder</source>
        <translation>
            <numerusform>L&apos;image a besoin d&apos;au moins %1 mais seul %2 est libre dans le dossier de destination. Libérez de la place ou choisissez un autre dossier</numerusform>
            <numerusform>L&apos;image a besoin d&apos;au moins %1 mais seuls %2 sont libres dans le dossier de destination. Libérez de la place ou choisissez un autre dossier</numerusform>
        </translation>
    </message>
    <message>
        <source>The image would need at least %1 blocks of %2 bytes; an image counts at most %3. Leave part of the folder out</source>
        <translation>L&apos;image aurait besoin d&apos;au moins %1 blocs de %2 octets&#xa0;; une image en compte au plus %3. Laissez une partie du dossier de côté</translation>
    </message>
    <message>
        <source>Files too large for an image</source>
        <translation>Fichiers trop grands pour une image</translation>
    </message>
    <message numerus="yes">
        <source>%Ln names are not valid %1: choose the charset they are written in or rename them</source>
        <translation>
            <numerusform>%Ln nom n&apos;est pas valide en %1&#xa0;: choisissez le jeu de caractères dans lequel il est écrit ou renommez-le</numerusform>
            <numerusform>%Ln noms ne sont pas valides en %1&#xa0;: choisissez le jeu de caractères dans lequel ils sont écrits ou renommez-les</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln names are not valid %1 (they look like %2): choose that charset or rename them</source>
        <translation>
            <numerusform>%Ln nom n&apos;est pas valide en %1 (il semble écrit en %2)&#xa0;: choisissez ce jeu de caractères ou renommez-le</numerusform>
            <numerusform>%Ln noms ne sont pas valides en %1 (ils semblent écrits en %2)&#xa0;: choisissez ce jeu de caractères ou renommez-les</numerusform>
        </translation>
    </message>
    <message>
        <source>Names not valid %1</source>
        <translation>Noms non valides en %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln names hold emoji or other characters that the Joliet tree (what Windows shows) cannot store. Rename them</source>
        <translation>
            <numerusform>%Ln nom contient des émojis ou d&apos;autres caractères que l&apos;arborescence Joliet (ce qu&apos;affiche Windows) ne peut pas stocker. Renommez-le</numerusform>
            <numerusform>%Ln noms contiennent des émojis ou d&apos;autres caractères que l&apos;arborescence Joliet (ce qu&apos;affiche Windows) ne peut pas stocker. Renommez-les</numerusform>
        </translation>
    </message>
    <message>
        <source>Names with characters beyond U+FFFF</source>
        <translation>Noms avec des caractères au-delà de U+FFFF</translation>
    </message>
    <message numerus="yes">
        <source>%Ln groups of names would share one name in the Joliet tree (what Windows shows). Rename all but one of each</source>
        <translation>
            <numerusform>%Ln groupe de noms partagerait un même nom dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows). Renommez-les tous sauf un</numerusform>
            <numerusform>%Ln groupes de noms partageraient chacun un même nom dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows). Dans chaque groupe, renommez-les tous sauf un</numerusform>
        </translation>
    </message>
    <message>
        <source>Names that share one name in the Joliet tree</source>
        <translation>Noms qui partagent un même nom dans l&apos;arborescence Joliet</translation>
    </message>
    <message>
        <source>The image builder needs the name %1, used at the top of the folder, for folders 8 or more levels deep (such as %2). Rename %1</source>
        <translation>Le générateur d&apos;images a besoin du nom %1, pris à la racine du dossier, pour les dossiers à 8 niveaux de profondeur ou plus (comme %2). Renommez %1</translation>
    </message>
    <message>
        <source>The volume label %1 holds an emoji or another character that the Joliet tree (what Windows shows) cannot store. Change it</source>
        <translation>Le nom de volume %1 contient un émoji ou un autre caractère que l&apos;arborescence Joliet (ce qu&apos;affiche Windows) ne peut pas stocker. Changez-le</translation>
    </message>
    <message>
        <source>%1:</source>
        <comment>a finding, its items below</comment>
        <translation>%1&#xa0;:</translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more</source>
        <translation>
            <numerusform>… et %Ln autre</numerusform>
            <numerusform>… et %Ln autres</numerusform>
        </translation>
    </message>
    <message>
        <source>The details list every one.</source>
        <translation>Les détails les énumèrent tous.</translation>
    </message>
    <message>
        <source>%1 (%2):</source>
        <comment>a list&apos;s title and count</comment>
        <translation>%1 (%2)&#xa0;:</translation>
    </message>
    <message numerus="yes">
        <source>… and %Ln more, not listed</source>
        <translation>
            <numerusform>… et %Ln autre, non listé</numerusform>
            <numerusform>… et %Ln autres, non listés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files cannot be read and would be left out of the image</source>
        <translation>
            <numerusform>%Ln fichier ne peut pas être lu et serait omis de l&apos;image</numerusform>
            <numerusform>%Ln fichiers ne peuvent pas être lus et seraient omis de l&apos;image</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders cannot be read and would be empty in the image</source>
        <translation>
            <numerusform>%Ln dossier ne peut pas être lu et serait vide dans l&apos;image</numerusform>
            <numerusform>%Ln dossiers ne peuvent pas être lus et seraient vides dans l&apos;image</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 cannot be read: %3 and %4</source>
        <extracomment>%1 and %3 are for the files, %2 and %4 for the folders</extracomment>
        <translation>%1 et %2 ne peuvent pas être lus&#xa0;: %3 et %4</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln fichier</numerusform>
            <numerusform>%Ln fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders</source>
        <translation>
            <numerusform>%Ln dossier</numerusform>
            <numerusform>%Ln dossiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the image would lack the files</source>
        <translation>
            <numerusform>l&apos;image n&apos;aurait pas le fichier</numerusform>
            <numerusform>l&apos;image n&apos;aurait pas les fichiers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>hold the folders empty</source>
        <translation>
            <numerusform>garderait le dossier vide</numerusform>
            <numerusform>garderait les dossiers vides</numerusform>
        </translation>
    </message>
    <message>
        <source>The image cannot be built:</source>
        <translation>L&apos;image ne peut pas être créée&#xa0;:</translation>
    </message>
    <message>
        <source>Files and folders that cannot be read</source>
        <translation>Fichiers et dossiers illisibles</translation>
    </message>
    <message>
        <source>Build the image without them? Choose No to change their permissions first.</source>
        <translation>Créer l&apos;image sans eux&#xa0;? Choisissez Non pour d&apos;abord changer leurs droits d&apos;accès.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln names differ</source>
        <translation>
            <numerusform>%Ln nom diffère</numerusform>
            <numerusform>%Ln noms diffèrent</numerusform>
        </translation>
    </message>
    <message>
        <source>Names that differ in the Joliet tree (what Windows shows)</source>
        <translation>Noms qui diffèrent dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows)</translation>
    </message>
    <message>
        <source>(Names written in UTF-8 keep their form with the charset UTF-8; others once renamed without * / : ; ? \ and within 103 characters.)</source>
        <translation>(Les noms écrits en UTF-8 gardent leur forme avec le jeu de caractères UTF-8&#xa0;; les autres une fois renommés sans * / : ; ? \ et en 103 caractères au plus.)</translation>
    </message>
    <message>
        <source>(They keep their form once renamed without * / : ; ? \ and within 103 characters.)</source>
        <translation>(Ils gardent leur forme une fois renommés sans * / : ; ? \ et en 103 caractères au plus.)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln links or special files are empty files</source>
        <translation>
            <numerusform>%Ln lien ou fichier spécial est un fichier vide</numerusform>
            <numerusform>%Ln liens ou fichiers spéciaux sont des fichiers vides</numerusform>
        </translation>
    </message>
    <message>
        <source>Links and special files, empty files in the Joliet tree (what Windows shows)</source>
        <translation>Liens et fichiers spéciaux, fichiers vides dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows)</translation>
    </message>
    <message>
        <source>the volume name is cut to %1</source>
        <translation>le nom de volume est coupé en %1</translation>
    </message>
    <message>
        <source>the volume name reads %1</source>
        <translation>le nom de volume devient %1</translation>
    </message>
    <message>
        <source>Volume name: %1 → %2</source>
        <translation>Nom de volume&#xa0;: %1 → %2</translation>
    </message>
    <message>
        <source>%1 in the Joliet tree (what Windows shows).</source>
        <translation>%1 dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows).</translation>
    </message>
    <message numerus="yes">
        <source>%Ln link(s) have targets the image cannot hold: shorten the target or make it relative</source>
        <translation>
            <numerusform>%Ln lien a une cible que l&apos;image ne peut pas contenir&#xa0;: raccourcissez la cible ou rendez-la relative</numerusform>
            <numerusform>%Ln liens ont des cibles que l&apos;image ne peut pas contenir&#xa0;: raccourcissez la cible ou rendez-la relative</numerusform>
        </translation>
    </message>
    <message>
        <source>Links whose targets the image cannot hold</source>
        <translation>Liens dont l&apos;image ne peut pas contenir la cible</translation>
    </message>
    <message>
        <source>%1 → %2-byte target</source>
        <translation>%1 → cible de %2 octets</translation>
    </message>
    <message>
        <source>the folder itself</source>
        <translation>le dossier lui-même</translation>
    </message>
    <message>
        <source>%1 (%2 → %3)</source>
        <translation>%1 (%2 → %3)</translation>
    </message>
    <message numerus="yes">
        <source>The image has an extra empty folder rr_moved at the top, which Linux shows: ISO 9660 allows 8 levels, and the builder moved %Ln folder(s) from deeper down there (Rock Ridge puts them back in place).</source>
        <translation>
            <numerusform>L&apos;image a en plus un dossier vide rr_moved à sa racine, que Linux affiche&#xa0;: ISO 9660 permet 8 niveaux, et le générateur y a déplacé %Ln dossier plus profond (Rock Ridge le remet à sa place).</numerusform>
            <numerusform>L&apos;image a en plus un dossier vide rr_moved à sa racine, que Linux affiche&#xa0;: ISO 9660 permet 8 niveaux, et le générateur y a déplacé %Ln dossiers plus profonds (Rock Ridge les remet à leur place).</numerusform>
        </translation>
    </message>
    <message>
        <source>Folders moved into rr_moved</source>
        <translation>Dossiers déplacés dans rr_moved</translation>
    </message>
    <message numerus="yes">
        <source>%Ln link target(s) lose their trailing / in the image: the builder drops it.</source>
        <translation>
            <numerusform>%Ln cible de lien perd sa / finale dans l&apos;image&#xa0;: le générateur la supprime.</numerusform>
            <numerusform>%Ln cibles de liens perdent leur / finale dans l&apos;image&#xa0;: le générateur la supprime.</numerusform>
        </translation>
    </message>
    <message>
        <source>Link targets without their trailing / in the image</source>
        <translation>Cibles de liens sans leur / finale dans l&apos;image</translation>
    </message>
    <message>
        <source>%1: %2 → %3</source>
        <translation>%1&#xa0;: %2 → %3</translation>
    </message>
    <message numerus="yes">
        <source>%Ln date(s) before 1900 or after 2155 read another year in the image, which holds the years 1900 to 2155 only (%1 reads %2).</source>
        <translation>
            <numerusform>%Ln date antérieure à 1900 ou postérieure à 2155 donne une autre année dans l&apos;image, qui ne contient que les années 1900 à 2155 (%1 donne %2).</numerusform>
            <numerusform>%Ln dates antérieures à 1900 ou postérieures à 2155 donnent une autre année dans l&apos;image, qui ne contient que les années 1900 à 2155 (%1 donne %2).</numerusform>
        </translation>
    </message>
    <message>
        <source>Dates that read another year</source>
        <translation>Dates qui donnent une autre année</translation>
    </message>
    <message numerus="yes">
        <source>%Ln group(s) of names in one folder differ only in letter case, which Windows does not tell apart.</source>
        <translation>
            <numerusform>%Ln groupe de noms d&apos;un même dossier ne diffère que par la casse, ce que Windows ne distingue pas.</numerusform>
            <numerusform>%Ln groupes de noms d&apos;un même dossier ne diffèrent que par la casse, ce que Windows ne distingue pas.</numerusform>
        </translation>
    </message>
    <message>
        <source>Names that differ only in letter case</source>
        <translation>Noms qui ne diffèrent que par la casse</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message numerus="yes">
        <source>The details list the first %Ln of each kind.</source>
        <translation>
            <numerusform>Les détails énumèrent le premier de chaque sorte.</numerusform>
            <numerusform>Les détails énumèrent les %Ln premiers de chaque sorte.</numerusform>
        </translation>
    </message>
    <message>
        <source>Private files and folders, readable by everyone in the image</source>
        <translation>Fichiers et dossiers privés, lisibles par tous dans l&apos;image</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are private (others may not read them): in the image everyone will be able to read them</source>
        <translation>
            <numerusform>%Ln fichier est privé (les autres ne peuvent pas le lire)&#xa0;: dans l&apos;image, tout le monde pourra le lire</numerusform>
            <numerusform>%Ln fichiers sont privés (les autres ne peuvent pas les lire)&#xa0;: dans l&apos;image, tout le monde pourra les lire</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders are private (others may not open them): in the image everyone will be able to read what they hold</source>
        <translation>
            <numerusform>%Ln dossier est privé (les autres ne peuvent pas l&apos;ouvrir)&#xa0;: dans l&apos;image, tout le monde pourra lire ce qu&apos;il contient</numerusform>
            <numerusform>%Ln dossiers sont privés (les autres ne peuvent pas les ouvrir)&#xa0;: dans l&apos;image, tout le monde pourra lire ce qu&apos;ils contiennent</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 are private (others may not read or open them): in the image everyone will be able to read them and what the folders hold</source>
        <extracomment>%1 is the count of files, %2 the count of folders</extracomment>
        <translation>%1 et %2 sont privés (les autres ne peuvent ni les lire ni les ouvrir)&#xa0;: dans l&apos;image, tout le monde pourra les lire, ainsi que le contenu des dossiers</translation>
    </message>
    <message numerus="yes">
        <source>%Ln private files (others may not read them on disk) are readable by everyone in the image.</source>
        <translation>
            <numerusform>%Ln fichier privé (que les autres ne peuvent pas lire sur le disque) est lisible par tous dans l&apos;image.</numerusform>
            <numerusform>%Ln fichiers privés (que les autres ne peuvent pas lire sur le disque) sont lisibles par tous dans l&apos;image.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln private folders (others may not open them on disk) are readable by everyone in the image, with what they hold.</source>
        <translation>
            <numerusform>%Ln dossier privé (que les autres ne peuvent pas ouvrir sur le disque) est lisible par tous dans l&apos;image, avec son contenu.</numerusform>
            <numerusform>%Ln dossiers privés (que les autres ne peuvent pas ouvrir sur le disque) sont lisibles par tous dans l&apos;image, avec leur contenu.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 that others may not read on disk are readable by everyone in the image, with what the folders hold.</source>
        <extracomment>%1 is the count of files, %2 the count of folders</extracomment>
        <translation>%1 et %2, que les autres ne peuvent pas lire sur le disque, sont lisibles par tous dans l&apos;image, avec le contenu des dossiers.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln private files</source>
        <translation>
            <numerusform>%Ln fichier privé</numerusform>
            <numerusform>%Ln fichiers privés</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln private folders</source>
        <translation>
            <numerusform>%Ln dossier privé</numerusform>
            <numerusform>%Ln dossiers privés</numerusform>
        </translation>
    </message>
    <message>
        <source>Build the image with them readable by everyone? Choose No to move them out of the folder or change their permissions first.</source>
        <translation>Créer l&apos;image en les rendant lisibles par tous&#xa0;? Choisissez Non pour d&apos;abord les sortir du dossier ou changer leurs droits d&apos;accès.</translation>
    </message>
    <message>
        <source>Build the image without the entries that cannot be read, and with the private ones readable by everyone? Choose No to change their permissions first.</source>
        <translation>Créer l&apos;image sans les entrées illisibles, et avec les entrées privées lisibles par tous&#xa0;? Choisissez Non pour d&apos;abord changer leurs droits d&apos;accès.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are too large for the image builder genisoimage (over %1 bytes), and xorriso, which can store them, is not used for this build. Split them or move them out</source>
        <translation>
            <numerusform>%Ln fichier est trop gros pour le générateur d&apos;images genisoimage (plus de %1 octets), et xorriso, qui peut le stocker, n&apos;est pas utilisé pour cette création. Découpez-le ou déplacez-le</numerusform>
            <numerusform>%Ln fichiers sont trop gros pour le générateur d&apos;images genisoimage (plus de %1 octets), et xorriso, qui peut les stocker, n&apos;est pas utilisé pour cette création. Découpez-les ou déplacez-les</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln folders cannot be read and would be left out of the image</source>
        <translation>
            <numerusform>%Ln dossier ne peut pas être lu et serait omis de l&apos;image</numerusform>
            <numerusform>%Ln dossiers ne peuvent pas être lus et seraient omis de l&apos;image</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 cannot be read and would be left out of the image</source>
        <extracomment>%1 is for the files, %2 for the folders</extracomment>
        <translation>%1 et %2 ne peuvent pas être lus et seraient omis de l&apos;image</translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are too large for the image builder xorriso (over %1 bytes). Split them or move them out</source>
        <translation>
            <numerusform>%Ln fichier est trop gros pour le générateur d&apos;images xorriso (plus de %1 octets). Découpez-le ou déplacez-le</numerusform>
            <numerusform>%Ln fichiers sont trop gros pour le générateur d&apos;images xorriso (plus de %1 octets). Découpez-les ou déplacez-les</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln link(s) have a target of 1,024 bytes or more, or with a part (a name between two &apos;/&apos;) longer than 255 bytes, which the image builder xorriso cannot write: shorten the target</source>
        <translation>
            <numerusform>%Ln lien a une cible de 1 024 octets ou plus, ou avec une partie (un nom entre deux &apos;/&apos;) de plus de 255 octets, que le générateur d&apos;images xorriso ne peut pas écrire : raccourcissez la cible</numerusform>
            <numerusform>%Ln liens ont une cible de 1 024 octets ou plus, ou avec une partie (un nom entre deux &apos;/&apos;) de plus de 255 octets, que le générateur d&apos;images xorriso ne peut pas écrire : raccourcissez leurs cibles</numerusform>
        </translation>
    </message>
    <message>
        <source>Links whose targets xorriso cannot write</source>
        <translation>Liens dont xorriso ne peut pas écrire la cible</translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries have a path on disk too long for the image builder genisoimage (4,096 bytes or more for a file, 4,093 for a folder, the folder&apos;s own path included): shorten their names or move the folder up</source>
        <translation>
            <numerusform>%Ln élément a un chemin sur le disque trop long pour le générateur d&apos;images genisoimage (4&#xa0;096 octets ou plus pour un fichier, 4&#xa0;093 pour un dossier, chemin du dossier lui-même compris)&#xa0;: raccourcissez son nom ou déplacez le dossier plus haut</numerusform>
            <numerusform>%Ln éléments ont un chemin sur le disque trop long pour le générateur d&apos;images genisoimage (4&#xa0;096 octets ou plus pour un fichier, 4&#xa0;093 pour un dossier, chemin du dossier lui-même compris)&#xa0;: raccourcissez leurs noms ou déplacez le dossier plus haut</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln entries have a path on disk too long for the image builder xorriso (4,096 bytes or more, the folder&apos;s own path included): shorten their names or move the folder up</source>
        <translation>
            <numerusform>%Ln élément a un chemin sur le disque trop long pour le générateur d&apos;images xorriso (4&#xa0;096 octets ou plus, chemin du dossier lui-même compris)&#xa0;: raccourcissez son nom ou déplacez le dossier plus haut</numerusform>
            <numerusform>%Ln éléments ont un chemin sur le disque trop long pour le générateur d&apos;images xorriso (4&#xa0;096 octets ou plus, chemin du dossier lui-même compris)&#xa0;: raccourcissez leurs noms ou déplacez le dossier plus haut</numerusform>
        </translation>
    </message>
    <message>
        <source>Paths too long for the image builder</source>
        <translation>Chemins trop longs pour le générateur d&apos;images</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln date(s) before 1900 or after 2155 are stored as the nearest date the image holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</source>
        <translation>
            <numerusform>%Ln date antérieure à 1900 ou postérieure à 2155 devient la date la plus proche que l&apos;image peut contenir&#xa0;: le 1er janvier 1900, 00:00:00, ou le 31 décembre 2155, 23:59:59 (UTC).</numerusform>
            <numerusform>%Ln dates antérieures à 1900 ou postérieures à 2155 deviennent la date la plus proche que l&apos;image peut contenir&#xa0;: le 1er janvier 1900, 00:00:00, ou le 31 décembre 2155, 23:59:59 (UTC).</numerusform>
        </translation>
    </message>
    <message>
        <source>(They keep their form once renamed without * / : ; ? \ or emoji and within 103 characters.)</source>
        <translation>(Ils gardent leur forme une fois renommés sans * /&#xa0;: ; ? \ ni émoji et en 103 caractères au plus.)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln links or special files are missing</source>
        <translation>
            <numerusform>%Ln lien ou fichier spécial est absent</numerusform>
            <numerusform>%Ln liens ou fichiers spéciaux sont absents</numerusform>
        </translation>
    </message>
    <message>
        <source>Links and special files, not in the Joliet tree (what Windows shows)</source>
        <translation>Liens et fichiers spéciaux, absents de l&apos;arborescence Joliet (ce qu&apos;affiche Windows)</translation>
    </message>
    <message numerus="yes">
        <source>%Ln date(s) before 1900 or after 2155 are kept in the Rock Ridge tree (what Linux shows) but stored in the Joliet tree (what Windows shows) as the nearest date it holds: 1 January 1900, 00:00:00, or 31 December 2155, 23:59:59 (UTC).</source>
        <translation>
            <numerusform>%Ln date antérieure à 1900 ou postérieure à 2155 reste entière dans l&apos;arborescence Rock Ridge (ce qu&apos;affiche Linux) mais devient dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows) la date la plus proche qu&apos;elle peut contenir&#xa0;: le 1er janvier 1900, 00:00:00, ou le 31 décembre 2155, 23:59:59 (UTC).</numerusform>
            <numerusform>%Ln dates antérieures à 1900 ou postérieures à 2155 restent entières dans l&apos;arborescence Rock Ridge (ce qu&apos;affiche Linux) mais deviennent dans l&apos;arborescence Joliet (ce qu&apos;affiche Windows) la date la plus proche qu&apos;elle peut contenir&#xa0;: le 1er janvier 1900, 00:00:00, ou le 31 décembre 2155, 23:59:59 (UTC).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files are too large for the image builder genisoimage (over %1 bytes), the only one in this copy of Tavrenix. Split them or move them out</source>
        <translation>
            <numerusform>%Ln fichier est trop gros pour le générateur d&apos;images genisoimage (plus de %1 octets), le seul de cette copie de Tavrenix. Découpez-le ou déplacez-le</numerusform>
            <numerusform>%Ln fichiers sont trop gros pour le générateur d&apos;images genisoimage (plus de %1 octets), le seul de cette copie de Tavrenix. Découpez-les ou déplacez-les</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder holds a bootable disc&apos;s boot files (%1), but the image does not start a computer: it holds them as plain files.</source>
        <translation>Le dossier contient les fichiers de démarrage d&apos;un disque amorçable (%1), mais l&apos;image ne démarre pas d&apos;ordinateur&#xa0;: elle les contient comme simples fichiers.</translation>
    </message>
    <message>
        <source>Boot files of a bootable disc</source>
        <translation>Fichiers de démarrage d&apos;un disque amorçable</translation>
    </message>
</context>
<context>
    <name>ImageDigest</name>
    <message>
        <source>Cannot read the image to compute its SHA-256: %1 (%2)</source>
        <translation>Impossible de lire l&apos;image pour calculer son SHA-256&#xa0;: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ImageVerifier</name>
    <message>
        <source>Cannot read the image: %1</source>
        <translation>Impossible de lire l&apos;image&#xa0;: %1</translation>
    </message>
    <message>
        <source>Wrong image size: the image says %1 bytes, the file has %2</source>
        <translation>Mauvaise taille d&apos;image&#xa0;: l&apos;image indique %1 octets, le fichier en a %2</translation>
    </message>
    <message>
        <source>The image has no Joliet tree</source>
        <translation>L&apos;image n&apos;a pas d&apos;arborescence Joliet</translation>
    </message>
    <message>
        <source>The image has no Rock Ridge records</source>
        <translation>L&apos;image n&apos;a pas d&apos;enregistrements Rock Ridge</translation>
    </message>
    <message>
        <source>Cannot open the folder: %1</source>
        <translation>Impossible d&apos;ouvrir le dossier&#xa0;: %1</translation>
    </message>
    <message>
        <source>Unreadable folder: %1 (%2)</source>
        <translation>Dossier illisible&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>Unreadable folder in the image: %1 (%2)</source>
        <translation>Dossier illisible dans l&apos;image&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>Twice in the image: %1</source>
        <translation>Deux fois dans l&apos;image&#xa0;: %1</translation>
    </message>
    <message>
        <source>Missing from the image: %1</source>
        <translation>Absent de l&apos;image&#xa0;: %1</translation>
    </message>
    <message>
        <source>Not in the folder: %1</source>
        <translation>Absent du dossier&#xa0;: %1</translation>
    </message>
    <message>
        <source>Different kind: %1 (folder: %2, image: %3)</source>
        <translation>Type différent&#xa0;: %1 (dossier&#xa0;: %2, image&#xa0;: %3)</translation>
    </message>
    <message>
        <source>Unreadable Joliet folder in the image: %1 (%2)</source>
        <translation>Dossier Joliet illisible dans l&apos;image&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>Joliet name twice in %1: &quot;%2&quot;</source>
        <translation>Nom Joliet en double dans %1&#xa0;: «&#xa0;%2&#xa0;»</translation>
    </message>
    <message>
        <source>Joliet name expected twice in %1: &quot;%2&quot;</source>
        <translation>Nom Joliet attendu en double dans %1&#xa0;: «&#xa0;%2&#xa0;»</translation>
    </message>
    <message>
        <source>Missing from the Joliet tree: %1 (expected as &quot;%2&quot;)</source>
        <translation>Absent de l&apos;arborescence Joliet&#xa0;: %1 (attendu sous le nom «&#xa0;%2&#xa0;»)</translation>
    </message>
    <message>
        <source>Not a folder in the Joliet tree: %1</source>
        <translation>Pas un dossier dans l&apos;arborescence Joliet&#xa0;: %1</translation>
    </message>
    <message>
        <source>A folder in the Joliet tree: %1 (folder: %2)</source>
        <translation>Un dossier dans l&apos;arborescence Joliet&#xa0;: %1 (dossier&#xa0;: %2)</translation>
    </message>
    <message>
        <source>Not an empty file in the Joliet tree: %1 (folder: %2)</source>
        <translation>Pas un fichier vide dans l&apos;arborescence Joliet&#xa0;: %1 (dossier&#xa0;: %2)</translation>
    </message>
    <message>
        <source>Not in the folder, in the Joliet tree: %1</source>
        <translation>Absent du dossier, dans l&apos;arborescence Joliet&#xa0;: %1</translation>
    </message>
    <message>
        <source>Too many files to compare: the names take more than 4 GiB</source>
        <translation>Trop de fichiers à comparer&#xa0;: les noms occupent plus de 4 Gio</translation>
    </message>
    <message>
        <source>Unreadable: %1 (%2)</source>
        <translation>Illisible&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>Different kind: %1 (folder: %2, image: file)</source>
        <translation>Type différent&#xa0;: %1 (dossier&#xa0;: %2, image&#xa0;: fichier)</translation>
    </message>
    <message>
        <source>Different size%1: %2 (folder: %3 bytes, image: %4 bytes)</source>
        <translation>Taille différente%1&#xa0;: %2 (dossier&#xa0;: %3 octets, image&#xa0;: %4 octets)</translation>
    </message>
    <message>
        <source> in the Joliet tree</source>
        <translation> dans l&apos;arborescence Joliet</translation>
    </message>
    <message>
        <source>Changed while being compared: %1</source>
        <translation>Modifié pendant la comparaison&#xa0;: %1</translation>
    </message>
    <message>
        <source>Unreadable in the image: %1 (%2)</source>
        <translation>Illisible dans l&apos;image&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>Different content%1: %2 (first difference at byte %3)</source>
        <translation>Contenu différent%1&#xa0;: %2 (première différence à l&apos;octet %3)</translation>
    </message>
    <message>
        <source>Different link target: %1 (folder: %2, image: %3)</source>
        <translation>Cible de lien différente&#xa0;: %1 (dossier&#xa0;: %2, image&#xa0;: %3)</translation>
    </message>
</context>
<context>
    <name>IsoImageReader</name>
    <message>
        <source>a record is shorter than its fixed part</source>
        <translation>un enregistrement est plus court que sa partie fixe</translation>
    </message>
    <message>
        <source>a record runs past the end of its sector</source>
        <translation>un enregistrement dépasse la fin de son secteur</translation>
    </message>
    <message>
        <source>a record&apos;s location or size disagrees with itself</source>
        <translation>l&apos;emplacement ou la taille d&apos;un enregistrement se contredit</translation>
    </message>
    <message>
        <source>a record&apos;s location is out of range</source>
        <translation>l&apos;emplacement d&apos;un enregistrement est hors limites</translation>
    </message>
    <message>
        <source>a record&apos;s name runs past the record</source>
        <translation>le nom d&apos;un enregistrement dépasse l&apos;enregistrement</translation>
    </message>
    <message>
        <source>in the folder at block %1: %2</source>
        <translation>dans le dossier au bloc %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>cannot open the image: %1</source>
        <translation>impossible d&apos;ouvrir l&apos;image&#xa0;: %1</translation>
    </message>
    <message>
        <source>the image is not a regular file</source>
        <translation>l&apos;image n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>not an ISO 9660 image: it ends before its volume descriptors</source>
        <translation>pas une image ISO 9660&#xa0;: elle se termine avant ses descripteurs de volume</translation>
    </message>
    <message>
        <source>not an ISO 9660 image: no volume descriptor at sector %1</source>
        <translation>pas une image ISO 9660&#xa0;: aucun descripteur de volume au secteur %1</translation>
    </message>
    <message>
        <source>the primary volume descriptor&apos;s sizes are damaged</source>
        <translation>les tailles du descripteur de volume primaire sont endommagées</translation>
    </message>
    <message>
        <source>the root folder&apos;s record is damaged: %1</source>
        <translation>l&apos;enregistrement du dossier racine est endommagé&#xa0;: %1</translation>
    </message>
    <message>
        <source>not an ISO 9660 image: no primary volume descriptor</source>
        <translation>pas une image ISO 9660&#xa0;: aucun descripteur de volume primaire</translation>
    </message>
    <message>
        <source>bytes %1 to %2 lie outside the image of %3 bytes</source>
        <translation>les octets %1 à %2 sont hors de l&apos;image de %3 octets</translation>
    </message>
    <message>
        <source>the image ends early</source>
        <translation>l&apos;image se termine trop tôt</translation>
    </message>
    <message>
        <source>cannot read the image: %1</source>
        <translation>impossible de lire l&apos;image&#xa0;: %1</translation>
    </message>
    <message>
        <source>it lies outside the image</source>
        <translation>elle est hors de l&apos;image</translation>
    </message>
    <message>
        <source>in the folder at block %1, at byte %2: %3</source>
        <translation>dans le dossier au bloc %1, à l&apos;octet %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>a record&apos;s system use continues more than %1 times</source>
        <translation>la zone d&apos;usage système d&apos;un enregistrement se poursuit plus de %1 fois</translation>
    </message>
    <message>
        <source>a continuation area is longer than %1 bytes</source>
        <translation>une zone de continuation dépasse %1 octets</translation>
    </message>
    <message>
        <source>a continuation area: %1</source>
        <translation>une zone de continuation&#xa0;: %1</translation>
    </message>
    <message>
        <source>the link to a moved folder leads to block %1, which holds no folder</source>
        <translation>le lien vers un dossier déplacé mène au bloc %1, qui ne contient aucun dossier</translation>
    </message>
    <message>
        <source>the image is not open</source>
        <translation>l&apos;image n&apos;est pas ouverte</translation>
    </message>
    <message>
        <source>the folder at block %1 claims %2 bytes of records</source>
        <translation>le dossier au bloc %1 annonce %2 octets d&apos;enregistrements</translation>
    </message>
    <message>
        <source>the folder at block %1 lies outside the image</source>
        <translation>le dossier au bloc %1 est hors de l&apos;image</translation>
    </message>
    <message>
        <source>the folder at block %1 is reached twice: the folders form a loop</source>
        <translation>le dossier au bloc %1 est atteint deux fois&#xa0;: les dossiers forment une boucle</translation>
    </message>
    <message>
        <source>a folder is marked as continuing in another extent</source>
        <translation>un dossier est marqué comme se poursuivant dans une autre étendue</translation>
    </message>
    <message>
        <source>a Joliet name has an odd length</source>
        <translation>un nom Joliet a une longueur impaire</translation>
    </message>
    <message>
        <source>a record has no usable name</source>
        <translation>un enregistrement n&apos;a pas de nom utilisable</translation>
    </message>
    <message>
        <source>the data of &quot;%1&quot; lies outside the image</source>
        <translation>les données de «&#xa0;%1&#xa0;» sont hors de l&apos;image</translation>
    </message>
    <message>
        <source>a record&apos;s mode and flags disagree on whether it is a folder</source>
        <translation>le mode et les indicateurs d&apos;un enregistrement se contredisent sur le fait qu&apos;il soit un dossier</translation>
    </message>
    <message>
        <source>the names take more than %1 bytes</source>
        <translation>les noms occupent plus de %1 octets</translation>
    </message>
    <message>
        <source>the image has no Joliet tree</source>
        <translation>l&apos;image n&apos;a pas d&apos;arborescence Joliet</translation>
    </message>
    <message>
        <source>a link target&apos;s entry is shorter than its header</source>
        <translation>l&apos;entrée d&apos;une cible de lien est plus courte que son en-tête</translation>
    </message>
    <message>
        <source>a link target&apos;s part runs past its entry</source>
        <translation>une partie d&apos;une cible de lien dépasse son entrée</translation>
    </message>
    <message>
        <source>a link target is longer than %1 bytes</source>
        <translation>une cible de lien dépasse %1 octets</translation>
    </message>
    <message>
        <source>a system use entry runs past its area</source>
        <translation>une entrée d&apos;usage système dépasse sa zone</translation>
    </message>
    <message>
        <source>a record has two names</source>
        <translation>un enregistrement a deux noms</translation>
    </message>
    <message>
        <source>a name is longer than %1 bytes</source>
        <translation>un nom dépasse %1 octets</translation>
    </message>
    <message>
        <source>a continuation entry disagrees with itself</source>
        <translation>une entrée de continuation se contredit</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; in several extents is cut short: the folder ends before its last part</source>
        <translation>le fichier «&#xa0;%1&#xa0;» en plusieurs étendues est tronqué&#xa0;: le dossier se termine avant sa dernière partie</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; in several extents goes on in a folder&apos;s record</source>
        <translation>le fichier «&#xa0;%1&#xa0;» en plusieurs étendues se poursuit dans l&apos;entrée d&apos;un dossier</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; in several extents goes on under another name</source>
        <translation>le fichier «&#xa0;%1&#xa0;» en plusieurs étendues se poursuit sous un autre nom</translation>
    </message>
    <message>
        <source>the parts of the file &quot;%1&quot; in several extents disagree on its name or kind</source>
        <translation>les parties du fichier «&#xa0;%1&#xa0;» en plusieurs étendues ne s&apos;accordent pas sur son nom ou sa nature</translation>
    </message>
    <message>
        <source>the file &quot;%1&quot; is split into more than %2 extents</source>
        <translation>le fichier «&#xa0;%1&#xa0;» est découpé en plus de %2 étendues</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is marked as continuing in another extent, but only a file&apos;s data can</source>
        <translation>«&#xa0;%1&#xa0;» est marqué comme se poursuivant dans une autre étendue, ce que seules les données d&apos;un fichier peuvent faire</translation>
    </message>
    <message>
        <source>extent %1 of &quot;%2&quot; lies outside the image</source>
        <translation>l&apos;étendue %1 de «&#xa0;%2&#xa0;» est hors de l&apos;image</translation>
    </message>
    <message>
        <source>the extents of &quot;%1&quot; overlap</source>
        <translation>les étendues de «&#xa0;%1&#xa0;» se chevauchent</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tavrenix v1.4 Fr - traduit by Pellorin || </source>
        <translation>Tavrenix v1.4 Fr - traduit by Pellorin || </translation>
    </message>
    <message>
        <source>Nom de l&apos;image ISO :</source>
        <translation>Nom de l&apos;image ISO :</translation>
    </message>
    <message>
        <source>Made By Ostrawel</source>
        <translation>Made By Ostrawel</translation>
    </message>
    <message>
        <source>Taille en Octets:</source>
        <translation>Taille en Octets:</translation>
    </message>
    <message>
        <source>Traduit par Pellorin</source>
        <translation>Traduit par Pellorin</translation>
    </message>
    <message>
        <source>Charset :</source>
        <translation>Charset :</translation>
    </message>
    <message>
        <source>Dossier à Convertir</source>
        <translation>Dossier à Convertir</translation>
    </message>
    <message>
        <source>ISO de Destination</source>
        <translation>ISO de Destination</translation>
    </message>
    <message>
        <source>Générer l&apos;ISO</source>
        <translation>Générer l&apos;ISO</translation>
    </message>
    <message>
        <source>Image ISO</source>
        <translation>Image ISO</translation>
    </message>
    <message>
        <source>Masquer Mkisofs</source>
        <translation>Masquer Mkisofs</translation>
    </message>
    <message>
        <source>Choisissez le répertoire à convertir en ISO</source>
        <translation>Choisissez le répertoire à convertir en ISO</translation>
    </message>
    <message>
        <source>%1 — se fermera à la fin de la génération</source>
        <translation>%1 — se fermera à la fin de la génération</translation>
    </message>
    <message>
        <source>Arrêter</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Vérification… %1</source>
        <translation>Vérification… %1</translation>
    </message>
    <message>
        <source>Ouvrir le dossier</source>
        <translation>Ouvrir le dossier</translation>
    </message>
</context>
<context>
    <name>ProgressLine</name>
    <message>
        <source>Checking the folder…</source>
        <translation>Vérification du dossier…</translation>
    </message>
    <message>
        <source>Building the image…</source>
        <translation>Création de l&apos;image…</translation>
    </message>
    <message>
        <source>Building: %1</source>
        <translation>Création&#xa0;: %1</translation>
    </message>
    <message>
        <source>Verifying the image…</source>
        <translation>Vérification de l&apos;image…</translation>
    </message>
    <message>
        <source>Verifying: %1</source>
        <translation>Vérification&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 — finish expected at %2</source>
        <translation>%1 — fin estimée à %2</translation>
    </message>
</context>
<context>
    <name>ScriptedBuild</name>
    <message>
        <source>Building anyway (--yes).</source>
        <translation>Création malgré tout (--yes).</translation>
    </message>
    <message>
        <source>Build anyway? [y/N] </source>
        <extracomment>The question on a terminal; the letter in brackets is the answer Yes (see &quot;y&quot;)</extracomment>
        <translation>Créer malgré tout&#xa0;? [o/N] </translation>
    </message>
    <message>
        <source>y</source>
        <extracomment>The first letter of the answer Yes on a terminal, as in &quot;[y/N]&quot;</extracomment>
        <translation>o</translation>
    </message>
    <message>
        <source>Nothing was built: the question was answered No. Run again with --yes to build anyway.</source>
        <translation>Rien n&apos;a été créé&#xa0;: la réponse à la question était Non. Relancez avec --yes pour créer malgré tout.</translation>
    </message>
    <message>
        <source>The image %1 is built and verified, but its SHA-256 could not be written to %2: %3</source>
        <translation>L&apos;image %1 est créée et vérifiée, mais son SHA-256 n&apos;a pas pu être écrit dans %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>The report could not be written to %1: %2</source>
        <translation>Le rapport n&apos;a pas pu être écrit dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be read: %2.</source>
        <translation>Le dossier «&#xa0;%1&#xa0;» ne peut pas être lu&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The volume label &quot;%1&quot; has %2 characters; a label has at most %3. Shorten the label.</source>
        <translation>Le nom de volume «&#xa0;%1&#xa0;» a %2 caractères&#xa0;; un nom en a au plus %3. Raccourcissez le nom.</translation>
    </message>
</context>
<context>
    <name>StagedImageFile</name>
    <message>
        <source>Cannot create the image file in %1: %2</source>
        <translation>Impossible de créer le fichier image dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write the image file %1: %2</source>
        <translation>Impossible d&apos;écrire le fichier image %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The image %1 was not written: its data could not be stored on the disk (%2).</source>
        <translation>L&apos;image %1 n&apos;a pas été écrite&#xa0;: ses données n&apos;ont pas pu être enregistrées sur le disque (%2).</translation>
    </message>
</context>
<context>
    <name>StartFolder</name>
    <message>
        <source>The folder name given is empty.</source>
        <translation>Le nom de dossier indiqué est vide.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>Le dossier «&#xa0;%1&#xa0;» n&apos;existe pas.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder: Tavrenix converts whole folders.</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un dossier&#xa0;: Tavrenix convertit des dossiers entiers.</translation>
    </message>
</context>
<context>
    <name>VolumeLabel</name>
    <message>
        <source>The volume label &quot;%1&quot; cannot be written in the charset %2. Change the label or the charset.</source>
        <translation>Le nom de volume «&#xa0;%1&#xa0;» ne peut pas s&apos;écrire dans le jeu de caractères %2. Changez le nom ou le jeu de caractères.</translation>
    </message>
    <message>
        <source>The volume label &quot;%1&quot; takes %2 bytes in the charset %3; an image allows at most %4. Shorten the label.</source>
        <translation>Le nom de volume «&#xa0;%1&#xa0;» occupe %2 octets dans le jeu de caractères %3&#xa0;; une image en permet au plus %4. Raccourcissez le nom.</translation>
    </message>
</context>
<context>
    <name>WalkedFolder</name>
    <message>
        <source>file</source>
        <translation>fichier</translation>
    </message>
    <message>
        <source>folder</source>
        <translation>dossier</translation>
    </message>
    <message>
        <source>symbolic link</source>
        <translation>lien symbolique</translation>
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
        <translation>périphérique caractère</translation>
    </message>
    <message>
        <source>block device</source>
        <translation>périphérique bloc</translation>
    </message>
    <message>
        <source>entry</source>
        <translation>entrée</translation>
    </message>
</context>
</TS>
