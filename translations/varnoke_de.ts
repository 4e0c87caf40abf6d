<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BatchJournal</name>
    <message>
        <source>it</source>
        <translation>sie</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 belongs to another user (uid %2), not to this one (uid %3)</source>
        <translation>%1 gehört einem anderen Benutzer (uid %2), nicht diesem (uid %3)</translation>
    </message>
    <message>
        <source>%1 can be written by others (mode %2); &quot;chmod go-w&quot; on it mends that</source>
        <translation>%1 kann von anderen beschrieben werden (Modus %2); &quot;chmod go-w&quot; darauf behebt das</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; the journal is read only from a folder itself</source>
        <translation>%1 ist ein symbolischer Link; das Journal wird nur aus einem Ordner selbst gelesen</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>sie ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>it is too large to be read now</source>
        <translation>sie ist zu groß, um jetzt gelesen zu werden</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message numerus="yes">
        <source>%Ln named file not selected:</source>
        <translation>
            <numerusform>%Ln genannte Datei nicht ausgewählt:</numerusform>
            <numerusform>%Ln genannte Dateien nicht ausgewählt:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln named files not selected:</source>
        <translation>
            <numerusform>%Ln genannte Datei nicht ausgewählt:</numerusform>
            <numerusform>%Ln genannte Dateien nicht ausgewählt:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> and %Ln more</source>
        <translation>
            <numerusform> und %Ln weitere</numerusform>
            <numerusform> und %Ln weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>and %Ln more</source>
        <translation>
            <numerusform>und %Ln weitere</numerusform>
            <numerusform>und %Ln weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>keine solche Datei</translation>
    </message>
    <message>
        <source>in another folder than the first</source>
        <translation>in einem anderen Ordner als die erste</translation>
    </message>
    <message>
        <source>a folder, not a file</source>
        <translation>ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>hidden, so not in the list</source>
        <translation>versteckt, daher nicht in der Liste</translation>
    </message>
    <message>
        <source>not in the list</source>
        <translation>nicht in der Liste</translation>
    </message>
    <message>
        <source>Usage: varnoke [FOLDER | FILE...]
       varnoke --rename NAME [OPTION...] [--] FOLDER | FILE...
       varnoke --undo | --help | --version

Renames a batch of files in one folder to a common name followed by a running
number, keeping each file&apos;s extension.

  varnoke            opens the window on the folder selected when it last closed
  varnoke FOLDER     opens it on FOLDER with every file of the list selected
  varnoke FILE...    opens it on the folder of the first FILE with each named
                     file selected; a FILE of another folder, or one the list
                     does not show, selects nothing and is named in the status
                     line and on the standard error

Started on a folder or on files, Varnoke ends by itself after one rename. When the
first folder or file named does not exist, it ends at once without a window.

Without a window, and without a display, --rename NAME renames the files that
FOLDER or FILE... choose (as the window would select them) to NAME and a
running number, and prints a line for each file, &quot;old -&gt; new&quot; or &quot;old: why
it was left&quot;; --rename comes first, and its options follow, each with its
value as the next argument or after = (--next=5):

  --next N        the first number (1)
  --increment N   added to the number after each file (1)
  --digits N      pad the number with zeros to N digits, 0 to 255 (no padding)
  --policy P      for a name that is taken: next, the next free number (the
                  default); highest, above the highest number taken; or
                  overwrite, which replaces the other file for good
  --move-to DIR   move the files into DIR
  --dry-run       print the lines of the rename, and change nothing

The rename is journaled, so --undo undoes it; where the journal cannot record
it, nothing is renamed. Its exit status is 0 when every file has its new name,
1 when some were left, 2 for a usage error.

  --undo       put the files of the last rename back under their old names, without
               a window, and print what could not go back; the exit status is 0 when
               every file went back, 1 when some did not, 2 when there is nothing to
               undo, 3 when the journal is not the user&apos;s alone and is not obeyed,
               4 when the journal could not record the undo (a second --undo
               undoes the rename before)
  --help       print this help and exit
  --version    print the version and exit

These three are options only as the one argument; a file named --help is
reached as ./--help, or after --, which ends the options. Every other argument
for the window names a file or folder, also one that begins with -; the
toolkit&apos;s own options are set through its environment instead
(QT_STYLE_OVERRIDE, QT_QPA_PLATFORM). After --rename an argument that begins
with - and is no option is an error, so that a mistyped one never renames:
a file named so comes after --.

The settings are kept in ~/.config/varnoke/user.reg (under $XDG_CONFIG_HOME
when that is set), the journal of the last 20 renames, which makes them
undoable, in ~/.local/state/varnoke (under $XDG_STATE_HOME).
</source>
        <translation>Aufruf: varnoke [ORDNER | DATEI...]
        varnoke --rename NAME [OPTION...] [--] ORDNER | DATEI...
        varnoke --undo | --help | --version

Benennt mehrere Dateien eines Ordners in einen gemeinsamen Namen mit fortlaufender
Nummer um; die Endung jeder Datei bleibt erhalten.

  varnoke            öffnet das Fenster auf dem Ordner, der beim letzten Schließen
                     ausgewählt war
  varnoke ORDNER     öffnet es auf ORDNER, mit allen Dateien der Liste ausgewählt
  varnoke DATEI...   öffnet es auf dem Ordner der ersten DATEI, mit jeder genannten
                     Datei ausgewählt; eine DATEI eines anderen Ordners oder eine,
                     die die Liste nicht zeigt, wählt nichts aus und wird in der
                     Statuszeile und auf der Standardfehlerausgabe genannt

Auf einem Ordner oder auf Dateien gestartet, beendet sich Varnoke nach einer
Umbenennung von selbst. Gibt es den ersten genannten Ordner oder die erste Datei
nicht, endet es sofort ohne Fenster.

Ohne Fenster und ohne Bildschirm benennt --rename NAME die Dateien, die ORDNER
oder DATEI... wählen (so, wie das Fenster sie auswählen würde), in NAME und eine
fortlaufende Nummer um und gibt für jede Datei eine Zeile aus, „alt -&gt; neu“ oder
„alt: warum sie blieb“; --rename steht als Erstes, seine Optionen folgen, jede
mit ihrem Wert als nächstem Argument oder nach = (--next=5):

  --next N        die erste Nummer (1)
  --increment N   wird nach jeder Datei zur Nummer addiert (1)
  --digits N      füllt die Nummer mit Nullen auf N Stellen auf, 0 bis 255 (keine)
  --policy P      für einen vergebenen Namen: next, die nächste freie Nummer
                  (die Vorgabe); highest, über der höchsten vergebenen Nummer;
                  oder overwrite, das die andere Datei endgültig ersetzt
  --move-to DIR   verschiebt die Dateien nach DIR
  --dry-run       gibt die Zeilen der Umbenennung aus und ändert nichts

Die Umbenennung steht im Journal, also macht --undo sie rückgängig; kann das
Journal sie nicht festhalten, wird nichts umbenannt. Der Rückgabewert ist 0, wenn
jede Datei ihren neuen Namen hat, 1, wenn einige blieben, 2 bei einem Fehler im
Aufruf.

  --undo       gibt den Dateien der letzten Umbenennung ihre alten Namen zurück,
               ohne Fenster, und meldet, was nicht zurück konnte; der Rückgabewert
               ist 0, wenn alle Dateien zurück sind, 1, wenn einige nicht zurück
               konnten, 2, wenn nichts rückgängig zu machen ist, 3, wenn das
               Journal nicht allein dem Benutzer gehört und nicht befolgt wird, und 4,
               wenn das Journal das Rückgängigmachen nicht festhalten konnte (ein
               zweites --undo macht die Umbenennung davor rückgängig)
  --help       zeigt diese Hilfe und beendet das Programm
  --version    zeigt die Version und beendet das Programm

Diese drei gelten nur als einziges Argument als Option; eine Datei namens --help
erreicht man als ./--help oder nach --, das die Optionen beendet. Jedes andere
Argument für das Fenster nennt eine Datei oder einen Ordner, auch wenn der Name
mit - beginnt; die eigenen Optionen der Oberfläche setzt man stattdessen über
ihre Umgebung (QT_STYLE_OVERRIDE, QT_QPA_PLATFORM). Nach --rename ist ein
Argument, das mit - beginnt und keine Option ist, ein Fehler, damit eine
vertippte Option nie umbenennt: eine Datei dieses Namens steht nach --.

Die Einstellungen stehen in ~/.config/varnoke/user.reg (unter $XDG_CONFIG_HOME,
wenn das gesetzt ist), das Journal der letzten 20 Umbenennungen, das sie
rückgängig machbar macht, in ~/.local/state/varnoke (unter $XDG_STATE_HOME).
</translation>
    </message>
</context>
<context>
    <name>CpxListExtras</name>
    <message>
        <source>Object doesn&apos;t support this property or method</source>
        <translation>Das Objekt unterstützt diese Eigenschaft oder Methode nicht</translation>
    </message>
    <message>
        <source>Invalid array index - index does not exist</source>
        <translation>Ungültiger Feldindex - der Index existiert nicht</translation>
    </message>
    <message>
        <source>Invalid function call for single select listbox</source>
        <translation>Ungültiger Funktionsaufruf für ein Listenfeld mit Einfachauswahl</translation>
    </message>
    <message>
        <source>You can&apos;t remove items from an empty list box.</source>
        <translation>Aus einem leeren Listenfeld lassen sich keine Einträge entfernen.</translation>
    </message>
    <message>
        <source>Cant find the specified item in the list: %1</source>
        <translation>Der angegebene Eintrag steht nicht in der Liste: %1</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Error!</source>
        <translation>Fehler!</translation>
    </message>
    <message>
        <source>Source:</source>
        <translation>Quelle:</translation>
    </message>
    <message>
        <source>Error %1 - %2</source>
        <translation>Fehler %1 - %2</translation>
    </message>
</context>
<context>
    <name>FileInfo</name>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>%1%2 (%3 bytes)</source>
        <translation>%1%2 (%3 Bytes)</translation>
    </message>
</context>
<context>
    <name>MenuBar</name>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
</context>
<context>
    <name>Outcome</name>
    <message>
        <source>Unchanged (already has this name)</source>
        <translation>Unverändert (trägt diesen Namen schon)</translation>
    </message>
    <message>
        <source>Not renamed: %1</source>
        <translation>Nicht umbenannt: %1</translation>
    </message>
    <message>
        <source>Replaced &quot;%1&quot; permanently</source>
        <translation>Hat „%1“ endgültig ersetzt</translation>
    </message>
    <message>
        <source>Replaces &quot;%1&quot; permanently</source>
        <translation>Ersetzt „%1“ endgültig</translation>
    </message>
    <message>
        <source>Moved to %1</source>
        <translation>Verschoben nach %1</translation>
    </message>
    <message>
        <source>Number raised from %1 (taken)</source>
        <translation>Von Nummer %1 hochgezählt (belegt)</translation>
    </message>
    <message>
        <source>Renamed</source>
        <translation>Umbenannt</translation>
    </message>
    <message>
        <source>the name is taken by another file of the batch</source>
        <translation>eine andere Datei dieser Umbenennung bekommt den Namen</translation>
    </message>
    <message>
        <source>name taken</source>
        <translation>Name belegt</translation>
    </message>
    <message>
        <source>the name holds &quot;/&quot;</source>
        <translation>der Name enthält „/“</translation>
    </message>
    <message>
        <source>name holds &quot;/&quot;</source>
        <translation>Name enthält „/“</translation>
    </message>
    <message>
        <source>the name is too long</source>
        <translation>der Name ist zu lang</translation>
    </message>
    <message>
        <source>name too long</source>
        <translation>Name zu lang</translation>
    </message>
    <message>
        <source>the numbers are used up</source>
        <translation>die Nummern sind aufgebraucht</translation>
    </message>
    <message>
        <source>numbers used up</source>
        <translation>Nummern aufgebraucht</translation>
    </message>
    <message>
        <source>the file is gone</source>
        <translation>die Datei ist nicht mehr da</translation>
    </message>
    <message>
        <source>file gone</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>the target folder is missing</source>
        <translation>der Zielordner fehlt</translation>
    </message>
    <message>
        <source>target folder missing</source>
        <translation>Zielordner fehlt</translation>
    </message>
    <message>
        <source>no permission</source>
        <translation>keine Berechtigung</translation>
    </message>
    <message>
        <source>the file system refused</source>
        <translation>das Dateisystem hat es abgelehnt</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>the step failed unexpectedly</source>
        <translation>der Schritt ist unerwartet fehlgeschlagen</translation>
    </message>
    <message>
        <source>failed unexpectedly</source>
        <translation>unerwartet fehlgeschlagen</translation>
    </message>
    <message numerus="yes">
        <source>The number has more digits than the %Ln chosen</source>
        <translation>
            <numerusform>Die Nummer hat mehr Stellen als die gewählte %Ln</numerusform>
            <numerusform>Die Nummer hat mehr Stellen als die gewählten %Ln</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlanCounts</name>
    <message>
        <source>No files selected</source>
        <translation>Keine Dateien ausgewählt</translation>
    </message>
    <message numerus="yes">
        <source>%Ln renamed</source>
        <translation>
            <numerusform>%Ln umbenannt</numerusform>
            <numerusform>%Ln umbenannt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln moved</source>
        <translation>
            <numerusform>%Ln verschoben</numerusform>
            <numerusform>%Ln verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln number raised</source>
        <translation>
            <numerusform>%Ln Nummer hochgezählt</numerusform>
            <numerusform>%Ln Nummern hochgezählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln numbers raised</source>
        <translation>
            <numerusform>%Ln Nummer hochgezählt</numerusform>
            <numerusform>%Ln Nummern hochgezählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln replaced another file</source>
        <translation>
            <numerusform>%Ln hat eine andere Datei ersetzt</numerusform>
            <numerusform>%Ln haben andere Dateien ersetzt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln replaced other files</source>
        <translation>
            <numerusform>%Ln hat eine andere Datei ersetzt</numerusform>
            <numerusform>%Ln haben andere Dateien ersetzt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln replaces another file</source>
        <translation>
            <numerusform>%Ln ersetzt eine andere Datei</numerusform>
            <numerusform>%Ln ersetzen andere Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln replace other files</source>
        <translation>
            <numerusform>%Ln ersetzt eine andere Datei</numerusform>
            <numerusform>%Ln ersetzen andere Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not renamed</source>
        <translation>
            <numerusform>%Ln nicht umbenannt</numerusform>
            <numerusform>%Ln nicht umbenannt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln unchanged</source>
        <translation>
            <numerusform>%Ln unverändert</numerusform>
            <numerusform>%Ln unverändert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file</source>
        <translation>
            <numerusform>%Ln Datei</numerusform>
            <numerusform>%Ln Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln files</source>
        <translation>
            <numerusform>%Ln Datei</numerusform>
            <numerusform>%Ln Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln number has more digits than the %1 chosen</source>
        <translation>
            <numerusform>%Ln Nummer hat mehr Stellen als die gewählten %1</numerusform>
            <numerusform>%Ln Nummern haben mehr Stellen als die gewählten %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln numbers have more digits than the %1 chosen</source>
        <translation>
            <numerusform>%Ln Nummer hat mehr Stellen als die gewählten %1</numerusform>
            <numerusform>%Ln Nummern haben mehr Stellen als die gewählten %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlanModel</name>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>Warning: this file replaced another file permanently</source>
        <translation>Warnung: Diese Datei hat eine andere endgültig ersetzt</translation>
    </message>
    <message>
        <source>Warning: this file replaces another file permanently</source>
        <translation>Warnung: Diese Datei ersetzt eine andere endgültig</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>New name</source>
        <translation>Neuer Name</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>Was geschieht</translation>
    </message>
</context>
<context>
    <name>RenameCommand</name>
    <message numerus="yes">
        <source>%Ln named item not selected</source>
        <translation>
            <numerusform>%Ln genanntes Element nicht ausgewählt</numerusform>
            <numerusform>%Ln genannte Elemente nicht ausgewählt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln named items not selected</source>
        <translation>
            <numerusform>%Ln genanntes Element nicht ausgewählt</numerusform>
            <numerusform>%Ln genannte Elemente nicht ausgewählt</numerusform>
        </translation>
    </message>
    <message>
        <source>--rename must come first</source>
        <translation>--rename muss als Erstes stehen</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>%1 takes a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>%1 nimmt eine ganze Zahl von %2 bis %3, nicht „%4“</translation>
    </message>
    <message>
        <source>--policy takes overwrite, next or highest, not &quot;%1&quot;</source>
        <translation>--policy nimmt overwrite, next oder highest, nicht „%1“</translation>
    </message>
    <message>
        <source>--move-to needs a folder</source>
        <translation>--move-to braucht einen Ordner</translation>
    </message>
    <message>
        <source>no file or folder is named</source>
        <translation>keine Datei und kein Ordner genannt</translation>
    </message>
    <message>
        <source>Usage: varnoke --rename NAME [--next N] [--increment N] [--digits N]
           [--policy overwrite|next|highest] [--move-to DIR] [--dry-run]
           [--] FOLDER | FILE...
Try varnoke --help for more.
</source>
        <translation>Aufruf: varnoke --rename NAME [--next N] [--increment N] [--digits N]
            [--policy overwrite|next|highest] [--move-to ORDNER] [--dry-run]
            [--] ORDNER | DATEI...
Mehr unter varnoke --help.
</translation>
    </message>
    <message>
        <source>the folder cannot be listed</source>
        <translation>der Ordner lässt sich nicht auflisten</translation>
    </message>
    <message>
        <source>nothing renamed: the journal in %1 cannot record the batch (%2)</source>
        <translation>nichts umbenannt: Das Journal in %1 kann die Umbenennung nicht festhalten (%2)</translation>
    </message>
    <message>
        <source>not renamed, the batch stopped before it</source>
        <translation>nicht umbenannt, die Umbenennung brach vorher ab</translation>
    </message>
    <message>
        <source>the batch stopped: %1</source>
        <translation>die Umbenennung brach ab: %1</translation>
    </message>
    <message>
        <source>%1 (replacing %2 for good)</source>
        <translation>%1 (ersetzt %2 endgültig)</translation>
    </message>
</context>
<context>
    <name>RuntimeError</name>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Subscript out of range</source>
        <translation>Index außerhalb des gültigen Bereichs</translation>
    </message>
    <message>
        <source>Division by zero</source>
        <translation>Division durch Null</translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation>Typen unverträglich</translation>
    </message>
    <message>
        <source>Bad file name or number</source>
        <translation>Dateiname oder -nummer falsch</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Datei existiert bereits</translation>
    </message>
    <message>
        <source>Device unavailable</source>
        <translation>Gerät nicht verfügbar</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Fehler beim Zugriff auf Pfad/Datei</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Object variable or With block variable not set</source>
        <translation>Objektvariable oder With-Blockvariable nicht festgelegt</translation>
    </message>
    <message>
        <source>Invalid property value</source>
        <translation>Unzulässiger Eigenschaftswert</translation>
    </message>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Anwendungs- oder objektdefinierter Fehler</translation>
    </message>
    <message>
        <source>Invalid property array index</source>
        <translation>Ungültiger Index des Eigenschaftenfelds</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>%1 of %2 selected</source>
        <translation>%1 von %2 ausgewählt</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message numerus="yes">
        <source>%Ln other file replaced</source>
        <translation>
            <numerusform>%Ln andere Datei ersetzt</numerusform>
            <numerusform>%Ln andere Dateien ersetzt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln other files replaced</source>
        <translation>
            <numerusform>%Ln andere Datei ersetzt</numerusform>
            <numerusform>%Ln andere Dateien ersetzt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln renamed</source>
        <translation>
            <numerusform>%Ln umbenannt</numerusform>
            <numerusform>%Ln umbenannt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln not renamed (%1)</source>
        <translation>
            <numerusform>%Ln nicht umbenannt (%1)</numerusform>
            <numerusform>%Ln nicht umbenannt (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln unchanged</source>
        <translation>
            <numerusform>%Ln unverändert</numerusform>
            <numerusform>%Ln unverändert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %Ln more</source>
        <translation>
            <numerusform>und %Ln weitere</numerusform>
            <numerusform>und %Ln weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln moved to %1</source>
        <translation>
            <numerusform>%Ln nach %1 verschoben</numerusform>
            <numerusform>%Ln nach %1 verschoben</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UndoBatch</name>
    <message>
        <source>Restored %1 (was %2)</source>
        <translation>%1 wiederhergestellt (war %2)</translation>
    </message>
    <message>
        <source>%1 is back already</source>
        <translation>%1 ist schon zurück</translation>
    </message>
    <message>
        <source>Not restored: %1 is another file now, not the one renamed from %2</source>
        <translation>Nicht wiederhergestellt: %1 ist jetzt eine andere Datei, nicht die aus %2 umbenannte</translation>
    </message>
    <message>
        <source>Not restored: %1 is another file now, or was changed since, which its file system cannot tell apart; it was renamed from %2</source>
        <translation>Nicht wiederhergestellt: %1 ist jetzt eine andere Datei oder wurde seither geändert, was sein Dateisystem nicht unterscheiden kann; es wurde aus %2 umbenannt</translation>
    </message>
    <message>
        <source>Not restored: %1 was not found in %2, where it was to go, under any name</source>
        <translation>Nicht wiederhergestellt: %1 wurde in %2, wohin sie gehen sollte, unter keinem Namen gefunden</translation>
    </message>
    <message>
        <source>Not restored: %1 was expected at %2, and nothing is there now</source>
        <translation>Nicht wiederhergestellt: %1 wurde unter %2 erwartet, dort ist aber nichts mehr</translation>
    </message>
    <message>
        <source>Not restored: %1 stays where it is, since the rename could not record which file it was</source>
        <translation>Nicht wiederhergestellt: %1 bleibt, wo es ist, da die Umbenennung nicht festhalten konnte, welche Datei es war</translation>
    </message>
    <message>
        <source>Both kept: %1 is back, and %2, a copy cut short that differs from it, stays</source>
        <translation>Beide behalten: %1 ist zurück, und %2, eine abgebrochene Kopie, die davon abweicht, bleibt</translation>
    </message>
    <message>
        <source>Not restored: %1 stays where it is, since %2 is not the folder the rename used: %3</source>
        <translation>Nicht wiederhergestellt: %1 bleibt, wo es ist, da %2 nicht der Ordner ist, in dem umbenannt wurde: %3</translation>
    </message>
    <message>
        <source>another folder has its path now</source>
        <translation>ein anderer Ordner hat jetzt seinen Pfad</translation>
    </message>
    <message>
        <source>its path leads through a symbolic link now</source>
        <translation>sein Pfad führt jetzt über eine symbolische Verknüpfung</translation>
    </message>
    <message>
        <source>Not restored: %1 stays where it is, since %2 is taken</source>
        <translation>Nicht wiederhergestellt: %1 bleibt, wo es ist, da %2 belegt ist</translation>
    </message>
    <message>
        <source>Not restored: %1 could not be moved back to %2: %3</source>
        <translation>Nicht wiederhergestellt: %1 konnte nicht nach %2 zurückverschoben werden: %3</translation>
    </message>
    <message>
        <source>Cannot be restored: %1 was overwritten and deleted permanently</source>
        <translation>Nicht wiederherstellbar: %1 wurde überschrieben und endgültig gelöscht</translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: %Ln file was not tried and stays where the rename put it; the next undo takes this batch again</source>
        <translation>
            <numerusform>Abgebrochen: %Ln Datei wurde nicht versucht und bleibt, wo die Umbenennung sie hingelegt hat; das nächste Rückgängigmachen nimmt sich diese Umbenennung noch einmal vor</numerusform>
            <numerusform>Abgebrochen: %Ln Dateien wurden nicht versucht und bleiben, wo die Umbenennung sie hingelegt hat; das nächste Rückgängigmachen nimmt sich diese Umbenennung noch einmal vor</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Cancelled: %Ln files were not tried and stay where the rename put them; the next undo takes this batch again</source>
        <translation>
            <numerusform>Abgebrochen: %Ln Datei wurde nicht versucht und bleibt, wo die Umbenennung sie hingelegt hat; das nächste Rückgängigmachen nimmt sich diese Umbenennung noch einmal vor</numerusform>
            <numerusform>Abgebrochen: %Ln Dateien wurden nicht versucht und bleiben, wo die Umbenennung sie hingelegt hat; das nächste Rückgängigmachen nimmt sich diese Umbenennung noch einmal vor</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UndoCommand</name>
    <message>
        <source>Nothing to undo: no batch in %1 is left to undo.</source>
        <translation>Nichts rückgängig zu machen: In %1 ist keine Umbenennung mehr übrig, die sich rückgängig machen ließe.</translation>
    </message>
    <message numerus="yes">
        <source>Undid the batch of %1: %n file restored.</source>
        <translation>
            <numerusform>Umbenennung vom %1 rückgängig gemacht: %n Datei wiederhergestellt.</numerusform>
            <numerusform>Umbenennung vom %1 rückgängig gemacht: %n Dateien wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undid the batch of %1: %n files restored.</source>
        <translation>
            <numerusform>Umbenennung vom %1 rückgängig gemacht: %n Datei wiederhergestellt.</numerusform>
            <numerusform>Umbenennung vom %1 rückgängig gemacht: %n Dateien wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file restored</source>
        <translation>
            <numerusform>%n Datei wiederhergestellt</numerusform>
            <numerusform>%n Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files restored</source>
        <translation>
            <numerusform>%n Datei wiederhergestellt</numerusform>
            <numerusform>%n Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undid the batch of %1 in part: %2, %n could not be.</source>
        <translation>
            <numerusform>Umbenennung vom %1 teilweise rückgängig gemacht: %2, %n Datei nicht.</numerusform>
            <numerusform>Umbenennung vom %1 teilweise rückgängig gemacht: %2, %n Dateien nicht.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing undone: %1.</source>
        <translation>Nichts rückgängig gemacht: %1.</translation>
    </message>
    <message>
        <source>Left alone: %1</source>
        <translation>Nicht angerührt: %1</translation>
    </message>
    <message>
        <source>The undo could not be recorded in the journal (%1): the next --undo will try this batch again.</source>
        <translation>Das Rückgängigmachen ließ sich nicht im Journal festhalten (%1): Das nächste --undo versucht diese Umbenennung noch einmal.</translation>
    </message>
    <message>
        <source>The undo could not be recorded in the journal (%1); its files are all back, so the next --undo passes over this batch.</source>
        <translation>Das Rückgängigmachen ließ sich nicht im Journal festhalten (%1); alle Dateien sind zurück, daher übergeht das nächste --undo diese Umbenennung.</translation>
    </message>
</context>
<context>
    <name>UndoOffer</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>The undo stopped on an unexpected error.</source>
        <translation>Das Rückgängigmachen brach mit einem unerwarteten Fehler ab.</translation>
    </message>
    <message>
        <source>Varnoke: %1</source>
        <translation>Varnoke: %1</translation>
    </message>
    <message>
        <source>Nothing was undone: %1.</source>
        <translation>Nichts wurde rückgängig gemacht: %1.</translation>
    </message>
    <message>
        <source>the batch is no longer in the journal</source>
        <translation>die Umbenennung steht nicht mehr im Journal</translation>
    </message>
    <message>
        <source>the batch was undone already</source>
        <translation>die Umbenennung wurde schon rückgängig gemacht</translation>
    </message>
    <message>
        <source>a newer batch has been renamed since this one</source>
        <translation>seit dieser Umbenennung gab es eine neuere</translation>
    </message>
    <message>
        <source>its files are back at their old names already</source>
        <translation>ihre Dateien tragen schon wieder ihre alten Namen</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>About MyApp</source>
        <translation>Über MyApp</translation>
    </message>
    <message>
        <source>Application Title</source>
        <translation>Anwendungstitel</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminfo...</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>This program is freeware and is unsupported.</source>
        <translation>Dieses Programm ist kostenlos und ohne Support.</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Copyright © 2026 Varnoke Project</source>
        <translation>Copyright © 2026 Varnoke Project</translation>
    </message>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Die Systeminformationen sind zurzeit nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>frmBrowse</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Select Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
</context>
<context>
    <name>frmPreview</name>
    <message>
        <source>Preview - Varnoke</source>
        <translation>Vorschau - Varnoke</translation>
    </message>
    <message>
        <source>Files of the batch</source>
        <translation>Dateien der Umbenennung</translation>
    </message>
</context>
<context>
    <name>frmRename</name>
    <message>
        <source>Varnoke</source>
        <translation>Varnoke</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Undo Last Batch</source>
        <translation>Letzte Umbenennung &amp;rückgängig machen</translation>
    </message>
    <message>
        <source>Clear &amp;name history</source>
        <translation>&amp;Namensverlauf löschen</translation>
    </message>
    <message>
        <source>Clear &amp;directory history</source>
        <translation>&amp;Ordnerverlauf löschen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;New name</source>
        <translation>&amp;Neuer Name</translation>
    </message>
    <message>
        <source>Nex&amp;t</source>
        <translation>Nä&amp;chste</translation>
    </message>
    <message>
        <source>&amp;Increment</source>
        <translation>&amp;Schritt</translation>
    </message>
    <message>
        <source>File &amp;Mask</source>
        <translation>Datei&amp;maske</translation>
    </message>
    <message>
        <source>Duplicate Name Behaviour</source>
        <translation>Wenn der Name vergeben ist</translation>
    </message>
    <message>
        <source>&amp;Overwrite existing</source>
        <translation>&amp;Vorhandene überschreiben</translation>
    </message>
    <message>
        <source>Next &amp;available</source>
        <translation>Nächste &amp;freie Nummer</translation>
    </message>
    <message>
        <source>Find highe&amp;st free number</source>
        <translation>Nach der höchs&amp;ten Nummer</translation>
    </message>
    <message>
        <source>&amp;Leading zeros</source>
        <translation>Führende Nu&amp;llen</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Move to new &amp;directory</source>
        <translation>Versch&amp;ieben nach</translation>
    </message>
    <message>
        <source>You haven&apos;t specified a new name for the files.</source>
        <translation>Sie haben keinen neuen Namen für die Dateien angegeben.</translation>
    </message>
    <message>
        <source>No name specified.</source>
        <translation>Kein Name angegeben.</translation>
    </message>
    <message>
        <source>Error in function cmdRename_Click().</source>
        <translation>Fehler in der Funktion cmdRename_Click().</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln files</source>
        <translation>
            <numerusform>%1 von %Ln Datei</numerusform>
            <numerusform>%1 von %Ln Dateien</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> - cancelled, %Ln left as it was</source>
        <translation>
            <numerusform> - abgebrochen, %Ln Datei blieb, wie sie war</numerusform>
            <numerusform> - abgebrochen, %Ln Dateien blieben, wie sie waren</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> - cancelled, %Ln left as they were</source>
        <translation>
            <numerusform> - abgebrochen, %Ln Datei blieb, wie sie war</numerusform>
            <numerusform> - abgebrochen, %Ln Dateien blieben, wie sie waren</numerusform>
        </translation>
    </message>
    <message>
        <source> - the undo could not be recorded (%1): the next undo will try this batch again</source>
        <translation> - das Rückgängigmachen ließ sich nicht im Journal festhalten (%1): Das nächste Rückgängigmachen versucht diese Umbenennung noch einmal</translation>
    </message>
    <message>
        <source> - the undo could not be recorded (%1); its files are all back, so the next undo passes over this batch</source>
        <translation> - das Rückgängigmachen ließ sich nicht im Journal festhalten (%1); alle Dateien sind zurück, daher übergeht das nächste Rückgängigmachen diese Umbenennung</translation>
    </message>
    <message>
        <source> - no undo for it: the journal could not be written (%1)</source>
        <translation> - nicht rückgängig zu machen: Das Journal ließ sich nicht schreiben (%1)</translation>
    </message>
    <message>
        <source>The journal in %1 could not be written: %2.

Renamed now, the files cannot be put back with Undo afterwards. OK renames them without undo; Cancel leaves every file as it is.</source>
        <translation>Das Journal in %1 ließ sich nicht schreiben: %2.

Werden die Dateien jetzt umbenannt, lässt sich das danach nicht rückgängig machen. OK benennt sie trotzdem um; Abbrechen lässt jede Datei, wie sie ist.</translation>
    </message>
    <message>
        <source>Rename without undo?</source>
        <translation>Ohne Rückgängig-Möglichkeit umbenennen?</translation>
    </message>
    <message>
        <source>Varnoke: %1</source>
        <translation>Varnoke: %1</translation>
    </message>
    <message>
        <source>Error in function mnuFileUndo_Click().</source>
        <translation>Fehler in der Funktion mnuFileUndo_Click().</translation>
    </message>
    <message numerus="yes">
        <source>The last rename was interrupted after %1 of %Ln files.

Undo the files renamed so far? No keeps them as they are.</source>
        <translation>
            <numerusform>Die letzte Umbenennung wurde nach %1 von %Ln Datei unterbrochen.

Die bisher umbenannten Dateien zurückbenennen? „Nein“ lässt sie, wie sie sind.</numerusform>
            <numerusform>Die letzte Umbenennung wurde nach %1 von %Ln Dateien unterbrochen.

Die bisher umbenannten Dateien zurückbenennen? „Nein“ lässt sie, wie sie sind.</numerusform>
        </translation>
    </message>
    <message>
        <source>Interrupted rename</source>
        <translation>Unterbrochene Umbenennung</translation>
    </message>
    <message>
        <source>Error in function filFiles_DblClick().</source>
        <translation>Fehler in der Funktion filFiles_DblClick().</translation>
    </message>
    <message>
        <source>The mask specified is invalid. This is usually because it contains invalid characters such as /.</source>
        <translation>Die angegebene Maske ist ungültig. Meist enthält sie ungültige Zeichen wie /.</translation>
    </message>
    <message numerus="yes">
        <source>and %Ln more</source>
        <translation>
            <numerusform>und %Ln weitere</numerusform>
            <numerusform>und %Ln weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Digits</source>
        <translation>Stellen</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Enable leading zeros</source>
        <translation>Führende Nullen verwenden</translation>
    </message>
    <message>
        <source>New directory</source>
        <translation>Neues Verzeichnis</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Nothing was undone: %1.</source>
        <translation>Nichts wurde rückgängig gemacht: %1.</translation>
    </message>
    <message>
        <source>Undo Last Batch</source>
        <translation>Letzten Durchgang rückgängig machen</translation>
    </message>
    <message>
        <source>No undo: %1.</source>
        <translation>Kein Rückgängigmachen: %1.</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>keine solche Datei und kein solcher Ordner</translation>
    </message>
    <message>
        <source>not selected, %1</source>
        <translation>nicht ausgewählt, %1</translation>
    </message>
    <message numerus="yes">
        <source>Undone: %Ln file restored</source>
        <translation>
            <numerusform>Rückgängig gemacht: %Ln Datei wiederhergestellt</numerusform>
            <numerusform>Rückgängig gemacht: %Ln Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undone: %Ln files restored</source>
        <translation>
            <numerusform>Rückgängig gemacht: %Ln Datei wiederhergestellt</numerusform>
            <numerusform>Rückgängig gemacht: %Ln Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %Ln not restored</source>
        <translation>
            <numerusform>, %Ln nicht wiederhergestellt</numerusform>
            <numerusform>, %Ln nicht wiederhergestellt</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>platform::OptionButtonArray</name>
    <message>
        <source>Control array element &apos;%1&apos; doesn&apos;t exist</source>
        <translation>Das Element &apos;%1&apos; des Steuerelementfelds existiert nicht</translation>
    </message>
</context>
<context>
    <name>platform::UpDown</name>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>%1 up</source>
        <translation>%1 nach oben</translation>
    </message>
    <message>
        <source>%1 down</source>
        <translation>%1 nach unten</translation>
    </message>
</context>
</TS>
