/*
 * Turns an English or German sentence about files into a Command: what to do, to which files, from
 * where and to where. The phrase table says which sentences count and which words they carry;
 * read() unpacks the match, trims the files' words and refuses a move or copy with no sign of
 * being about files. transfer() builds on read() for moves and copies and leaves other sentences
 * to TuskelFolderResolver. The order of the carried words and the bits packed into a phrase's
 * meaning are a contract between the table and read(), so the two have to change together.
 */
#include "agent/FileCommandTable.h"

#include "agent/FilesNamedInWords.h"

#include <QSet>

namespace ploxen::FileCommandTable {

namespace {

using CommandGrammar::Language;
using CommandGrammar::Mood;
using CommandGrammar::Phrase;
using CommandGrammar::Shape;

constexpr Language en = Language::english;
constexpr Language de = Language::german;

// Each row gives a language, a meaning, a mood and a pattern, and for questions the shape. In a
// pattern "|" separates alternatives, "?" marks a word that may be missing, "..." carries the
// speaker's words and "{}" takes one of nouns(). read() picks the carried words by position: in a
// move or copy two are files and destination, three are files, source and destination. A row that
// says the destination before the source needs kFromLast, or the two folders would be swapped.
std::vector<Phrase> phrases()
{
    // "where did I put …", "wo ist …": a question about where a thing is.
    const QList<Shape> asked{Shape::stateQuestion};
    // The moods tell German word orders apart: "verschiebe ... nach ..." is imperative, "... nach
    // ... verschieben" infinitive and "... nach ... verschiebst" finite. A new German verb
    // therefore usually needs a row for each, where an English command needs one.
    const Mood imperative = Mood::imperative;
    const Mood infinitive = Mood::infinitive;
    const Mood finite = Mood::finite;
    const Mood any = Mood::any;
    return {
        // English: one mood says every shape.
        {en, find, imperative, "find|locate ..."},
        {en, find, imperative, "look|search for ..."},
        {en, find, imperative, "help me find|locate ..."},
        {en, find, imperative, "track|hunt down ..."},
        {en, find, any, "where is|are ...", asked},
        {en, find, any, "where's|wheres ...", asked},
        {en, whereKept, any, "where did|have i put|save|saved|store|stored|file|filed|keep|kept|leave|left|download|downloaded ...", asked},
        {en, find, any, "where ... is|are", asked},
        {en, open, imperative, "open ..."},
        {en, move, imperative, "move|shift|relocate|transfer|drag|send ... to|into|onto ..."},
        {en, move, imperative, "move|shift|drag ... over to|into|onto ..."},
        {en, move, imperative, "put|place|stick|drop|pop ... in|into|on|onto ..."},
        {en, move, imperative, "file ... in|into|under ..."},
        {en, move, imperative, "move|shift|relocate|transfer|drag|send ... from|in|on|inside|off ... over? to|into|onto ..."},
        {en, move, imperative, "put|place|stick|drop ... from|in|on|inside|off ... into|onto|to|in ..."},
        {en, move | kFromLast, imperative, "move|shift|transfer|drag|send ... to|into|onto ... from|out of? ..."},
        {en, move, imperative, "get|take ... out of ... and? into|to|in ..."},
        {en, move, imperative, "move|shift|transfer|drag|send|put ... out of ... over? to|into|onto|in ..."},
        {en, move | kWithTheirLike, imperative, "put|move|stick|file|drop ... in? with ..."},
        {en, move | kWithTheirLike, imperative, "put|move|stick|file|drop ... from|in|on|inside ... in? with ..."},
        {en, copy, imperative, "copy|duplicate ... to|into|onto|in ..."},
        {en, copy, imperative, "copy|duplicate ... over to|into|onto ..."},
        {en, copy, imperative, "copy|duplicate ... from|in|on|inside|off ... over? to|into|onto|in ..."},
        {en, copy | kFromLast, imperative, "copy|duplicate ... to|into|onto ... from|out of? ..."},
        {en, copy, imperative, "copy|duplicate ... out of ... over? to|into|onto|in ..."},
        {en, copy, imperative, "make|put|save|place|drop|stick|leave|send a|an spare|second|extra|backup? copy of ... in|into|on|onto|to ..."},
        {en, copy, imperative, "make|put|save|place|drop|stick|leave|send copies of ... in|into|on|onto|to ..."},
        {en, rename, imperative, "rename ... to|as|into ..."},
        {en, rename, imperative, "change the name of ... to ..."},
        // An undo of the change named: "undo the copy of the tax bill", "undo the last move".
        {en, undo, imperative, "undo|reverse|revert last|previous? {} of|for ..."},
        {en, undo, imperative, "undo|reverse|revert last|previous? {}"},
        {en, undo, imperative, "take back last|previous? {} of ..."},
        {en, meaning(undo, move), imperative, "undo moving ..."},
        {en, meaning(undo, copy), imperative, "undo copying ..."},
        {en, meaning(undo, rename), imperative, "undo renaming ..."},
        {en, undo, imperative, "put|move|bring|send|take|get ... back"},
        {en, undo, imperative, "put|move|bring ... back where ..."},
        // German: the imperative, the infinitive that ends a question, a wish or the noun first,
        // the finite verb that ends a "dass" clause, and the question where a thing is.
        {de, find, imperative, "finde|find|such|suche ..."},
        {de, find, imperative, "such|suche ... raus|heraus"},
        {de, find, imperative, "such|suche nach ..."},
        {de, find, infinitive, "... finden|suchen|raussuchen|heraussuchen"},
        {de, find, finite, "... findest|suchst|raussuchst"},
        {de, find, any, "wo ist|sind|liegt|liegen|steckt|stecken ...", asked},
        {de, whereKept, any, "wo habe|hab|hatte ich ... hingelegt|gespeichert|abgelegt|abgespeichert|hingetan|gelassen|gelegt|hin", asked},
        {de, find, any, "wo finde ich ...", asked},
        {de, find, any, "wo ... ist|sind|liegt|liegen", asked},
        {de, open, imperative, "öffne|öffnen|öffn|offne|oeffne ..."},
        {de, open, imperative, "mach|mache ... auf"},
        {de, open, infinitive, "... öffnen|aufmachen"},
        {de, open, finite, "... öffnest|aufmachst"},
        {de, move, imperative, "verschieb|verschiebe|schieb|schiebe|beweg|bewege ... nach ..."},
        {de, move, imperative, "verschieb|verschiebe|schieb|schiebe|beweg|bewege ... in|ins ..."},
        {de, move, imperative, "verschieb|verschiebe|schieb|schiebe|beweg|bewege ... auf ..."},
        {de, move, imperative, "verschieb|verschiebe|schieb|schiebe ... aus|von|vom ... nach|in|ins|auf ..."},
        {de, move, imperative, "leg|lege|pack|packe|tu|tue|stell|stelle ... in|ins ..."},
        {de, move, imperative, "leg|lege|pack|packe|tu|tue|stell|stelle ... auf ..."},
        {de, move, imperative, "leg|lege ... in|ins|auf ... ab"},
        {de, move, infinitive, "... nach ... verschieben|schieben"},
        {de, move, infinitive, "... in|ins ... verschieben|schieben|legen|packen|ablegen|tun"},
        {de, move, infinitive, "... auf ... verschieben|schieben|legen|packen|ablegen"},
        {de, move, finite, "... nach ... verschiebst|schiebst"},
        {de, move, finite, "... in|ins|auf ... verschiebst|schiebst|legst|packst|ablegst"},
        {de, copy, imperative, "kopier|kopiere ... nach ..."},
        {de, copy, imperative, "kopier|kopiere ... in|ins ..."},
        {de, copy, imperative, "kopier|kopiere ... auf ..."},
        {de, copy, imperative, "kopier|kopiere ... aus|von|vom ... nach|in|ins|auf ..."},
        {de, copy, imperative, "leg|lege|mach|mache eine kopie von|vom ... in|ins|auf ..."},
        {de, copy, infinitive, "... nach ... kopieren"},
        {de, copy, infinitive, "... in|ins|auf ... kopieren"},
        {de, copy, finite, "... nach|in|ins|auf ... kopierst"},
        {de, rename, imperative, "benenn|benenne|nenn|nenne ... in|zu ... um"},
        {de, rename, imperative, "benenn|benenne|nenn|nenne ... um in|zu ..."},
        {de, rename, infinitive, "... in|zu ... umbenennen"},
        {de, rename, finite, "... in|zu ... umbenennst"},
        // "mach das Verschieben der Rechnung rückgängig", "mach das rückgängig".
        {de, undo, imperative, "mach|mache letzte|letzten? {} von|vom? ... rückgängig"},
        {de, undo, imperative, "mach|mache letzte|letzten? {} rückgängig"},
        {de, undo, imperative, "mach|mache ... rückgängig"},
        {de, undo, infinitive, "letzte|letzten? {} von|vom? ... rückgängig machen"},
        {de, undo, infinitive, "letzte|letzten? {} rückgängig machen"},
        {de, undo, infinitive, "... rückgängig machen"},
        {de, undo, finite, "{} von|vom? ... rückgängig machst"},
        {de, undo, finite, "... rückgängig machst"},
        {de, undo, imperative, "leg|lege|stell|stelle|bring|bringe|schieb|schiebe|verschieb|verschiebe|pack|packe|tu|tue|nimm ... wieder? zurück"},
        {de, undo, infinitive, "... wieder? zurücklegen|zurückbringen|zurückschieben|zurückverschieben|zurücknehmen"},
    };
}

// These words fill the "{}" of the undo rows. read() casts the number of the noun found straight
// to Meaning, so the noun constants are tied to the values of Meaning and cannot be renumbered on
// their own.
std::vector<CommandGrammar::Noun> nouns()
{
    return {
        // The change an undo names.
        {en, movedNoun, "move|moving|relocation"},
        {de, movedNoun, "verschieben|verschiebung|verschiebens"},
        {en, copiedNoun, "copy|copies|copying|duplicate"},
        {de, copiedNoun, "kopie|kopien|kopieren|kopierens"},
        {en, renamedNoun, "rename|renaming"},
        {de, renamedNoun, "umbenennen|umbenennung|umbenennens"},
    };
}

// The kinds of file, and the papers people keep as files: what a file's words may name besides
// the file ("the invoice pdf", "die Rechnung"). No phrase acts on them as its object.
std::vector<CommandGrammar::Noun> kinds()
{
    // Kept out of the command table and used only through namesAKind(), so that a word such as
    // "invoice" can never fill the "{}" of an undo row.
    return {
        {en, fileNoun, "file|files|pdf|pdfs|document|documents|doc|docs|docx|spreadsheet|spreadsheets|presentation|slides"},
        {en, fileNoun, "photo|photos|picture|pictures|image|images|pic|pics|screenshot|screenshots|scan|scans"},
        {en, fileNoun, "invoice|invoices|bill|bills|receipt|receipts|letter|letters|contract|contracts|lease|report|reports"},
        {en, fileNoun, "statement|statements|ticket|tickets|cv|resume|txt|csv|markdown"},
        {en, fileNoun, "tax return|returns"},
        {de, fileNoun, "datei|dateien|dokument|dokumente|unterlagen|tabelle|tabellen|präsentation"},
        {de, fileNoun, "foto|fotos|bild|bilder|scans"},
        {de, fileNoun, "rechnung|rechnungen|quittung|quittungen|beleg|belege|brief|briefe|vertrag|verträge|mietvertrag"},
        {de, fileNoun, "bericht|berichte|kontoauszug|kontoauszüge|steuererklärung|lebenslauf|papiere"},
    };
}

// A folder said as one: a path, or with the word for a folder ("the Archive folder", "den
// Ordner Archiv", "den Archiv-Ordner").
bool saidAsAFolder(const QString& named)
{
    const QString trimmed = named.trimmed();
    if (trimmed.startsWith(QLatin1Char('~')) || trimmed.startsWith(QLatin1Char('/')))
        return true;
    // Prefixes take in plurals and both "directory" and "directories"; the suffix takes in German
    // compounds, so "Archivordner" counts as well as "Ordner".
    for (const QString& word : trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = CommandGrammar::keyOf(word);
        if (key.startsWith(QLatin1String("folder")) || key.startsWith(QLatin1String("director")) || key.endsWith(QLatin1String("ordner"))
            || key.startsWith(QLatin1String("verzeichnis")))
            return true;
    }
    return false;
}

// A file named by its own name and extension ("packing-list.txt").
bool namesAFileByItsName(const QString& files)
{
    // One word with an extension is enough, whatever stands around it.
    for (const QString& word : FilesNamedInWords::namingWords(files))
        if (!TuskelFolderResolver::pathExtension(word).isEmpty())
            return true;
    return false;
}

// The files without the words said before them that are not theirs: "mal kurz den Mietvertrag",
// "me the boat papers".
QString withoutWordsBefore(const QString& files)
{
    // Reading is used only to find where the first word of the files' own starts. The result is
    // cut from the original text at that offset, so its spelling and capitals stay as said. Words
    // after that point are kept even when they are fillers.
    const CommandGrammar::Reading words = CommandGrammar::read(files);
    for (const CommandGrammar::Word& word : words.words) {
        const bool theirs = !word.filler && word.key != u"me" && word.key != u"mir" && word.key != u"us" && word.key != u"uns";
        if (theirs)
            return files.mid(word.start).trimmed();
    }
    // Reached when no word is left over: "me" alone stays "me" rather than becoming empty.
    return files;
}

// The files without a clause that describes them: "all my PDFs that are sitting in Downloads" are
// "all my PDFs".
QString withoutWhatDescribesThem(const QString& files)
{
    const CommandGrammar::Reading words = CommandGrammar::read(files);
    // Starts at the second word, because a first "that" points at the file and opens no clause:
    // "that invoice" stays whole, while "the invoice that came today" becomes "the invoice".
    for (qsizetype i = 1; i < words.words.size(); ++i) {
        const QString& key = words.words.at(i).key;
        if (key == u"that" || key == u"which" || key == u"who")
            return files.left(words.words.at(i).start).trimmed();
    }
    return files;
}

}  // namespace

const CommandGrammar::Table& table()
{
    // Built at the first call and kept, so the phrases are not processed again for each sentence.
    static const CommandGrammar::Table instance(phrases(), nouns(),
                                                {{QStringLiteral("mir"), QStringLiteral("uns"), QStringLiteral("me"), QStringLiteral("us")}});
    return instance;
}

bool namesAKind(const QString& words)
{
    // A table without phrases: it matches no command and serves only to look up nouns.
    static const CommandGrammar::Table kindsOfFile({}, kinds());
    return kindsOfFile.nounsIn(words).contains(fileNoun);
}

// Gives none when no phrase matches, and also when a move or copy matches but nothing in it points
// to files or folders. The carried words are cleaned before that last test, because it looks at
// the cleaned files and destination.
std::optional<Command> read(const QString& said)
{
    const std::optional<CommandGrammar::Match> match = table().match(said);
    if (!match)
        return std::nullopt;
    Command command;
    // The match's meaning is packed: the lowest kChangeShift bits are the command, the bits from
    // there up to kFromLast name the change an undo is about, and the flags start at kFromLast.
    // The mask keeps the command alone, so "undo moving ..." yields undo here and move just below.
    command.meaning = Meaning(match->meaning & ((1 << kChangeShift) - 1));
    command.afterAClause = match->clauseStart > 0;
    command.language = match->language;
    command.shape = match->shape;
    // The flags are masked off before the shift; otherwise a move row with kFromLast would seem to
    // name a change. Zero means that the phrase named none.
    if (const int named = (match->meaning & (kFromLast - 1)) >> kChangeShift)
        command.undone = Meaning(named);
    // whereKept exists for the table only: callers see a find, with kept telling that the speaker
    // asked where they had put the thing.
    if (command.meaning == whereKept) {
        command.meaning = find;
        command.kept = true;
    }
    QStringList texts;
    for (const CommandGrammar::Match::Carried& carried : match->carriedTexts)
        texts << carried.text;
    // The order matters: the clause cut spares only the first word, so leading words have to go
    // first. From "me that invoice" the inner call leaves "that invoice", which the outer one
    // keeps; the other way round "that" would be the second word and only "me" would remain. A
    // phrase that carries nothing, such as "undo the last move", gives empty files.
    command.files = withoutWhatDescribesThem(withoutWordsBefore(texts.value(0)));
    if (command.meaning == move || command.meaning == copy) {
        // "move … from … to …": the files, where they are, where they go.
        const bool fromLast = match->meaning & kFromLast;
        // "move the lease from Downloads to Archive" carries the lease, Downloads, Archive: index
        // 1 is the source and the last is the destination. "move the lease to Archive from
        // Downloads" matches a kFromLast row, so index 2 is the source and index 1 the
        // destination. With two texts no source was said and it stays empty.
        command.source = texts.size() > 2 ? texts.at(fromLast ? 2 : 1) : QString();
        command.destination = texts.size() > 1 ? texts.at(fromLast ? 1 : texts.size() - 1) : QString();
        // "with my other documents", "with the rest of the invoices": the documents, the invoices.
        if (match->meaning & kWithTheirLike) {
            static const QSet<QString> describing{QStringLiteral("the"), QStringLiteral("my"), QStringLiteral("all"),
                                                  QStringLiteral("other"), QStringLiteral("others"), QStringLiteral("rest"),
                                                  QStringLiteral("of")};
            QStringList words = command.destination.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Strips from the front only and leaves at least one word, so the destination is not
            // emptied: "the rest of the invoices" becomes "invoices", while "the others" becomes
            // "others".
            while (words.size() > 1 && describing.contains(CommandGrammar::keyOf(words.first())))
                words.removeFirst();
            command.destination = words.join(QLatin1Char(' '));
        }
    } else if (command.meaning == rename) {
        command.destination = texts.value(1);
        // A name said with a dot before it is a hidden one, and stays so: it is refused as one.
        const QString text = said.normalized(QString::NormalizationForm_C);
        // The offset counts in the composed (NFC) form of the sentence, where an umlaut typed as
        // letter and mark is one unit; looking in the raw text could hit the wrong character. For
        // "rename notes to .env" the carried name is "env", the character before it is the dot,
        // and the destination becomes ".env". Without a second text the offset is -1 and nothing
        // is added.
        if (const qsizetype at = match->carriedTexts.size() > 1 ? match->carriedTexts.at(1).start : -1;
            at > 0 && at <= text.size() && text.at(at - 1) == QLatin1Char('.'))
            command.destination.prepend(QLatin1Char('.'));
    }
    // Runs after the packed change was read, so a noun said in the sentence has the last word:
    // "undo the copy of the tax bill" names a copy.
    if (!match->objects.isEmpty()) {
        const int object = match->objects.first();
        // The change named ("the copy of …").
        command.undone = Meaning(object);
    }
    command.namesAKind = namesAKind(command.files);
    // One sign is enough: a known folder, a destination said as a folder, a kind of file, or a
    // file name with an extension. "move the meeting to Friday" has none and gives no command,
    // while "move the invoice to Friday" passes through "invoice". Find, open, rename and undo are
    // not held to this test.
    if ((command.meaning == move || command.meaning == copy)
        && !(TuskelFolderResolver::wellKnownFolder(command.destination) || saidAsAFolder(command.destination) || command.namesAKind
             || namesAFileByItsName(command.files)))
        return std::nullopt;
    return command;
}

// The resolver's own reading takes over for a sentence the table does not know, for one that is
// another command, and for a move or copy that read() turned down. Callers therefore get a
// SpokenTransfer in each case and have to look at its fields to see what was understood.
TuskelFolderResolver::SpokenTransfer transfer(const QString& said)
{
    const std::optional<Command> command = read(said);
    if (!command || (command->meaning != move && command->meaning != copy))
        return TuskelFolderResolver::spokenTransfer(said);
    TuskelFolderResolver::SpokenTransfer transfer;
    transfer.subject = command->files;
    // An empty source means that none was said, so the field keeps its default instead of being
    // set from an empty name.
    if (!command->source.isEmpty())
        transfer.source = TuskelFolderResolver::spokenFolderName(command->source);
    transfer.destination = TuskelFolderResolver::spokenFolderName(command->destination);
    return transfer;
}

}  // namespace ploxen::FileCommandTable
