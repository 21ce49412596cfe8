#include "agent/FileCommandTable.h"

#include "support/CommandProduct.h"
#include "support/EverydayFileRequests.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using CommandGrammar::Language;
using FileCommandTable::Command;
using FileCommandTable::Meaning;

QString toldCommand(const std::optional<Command>& command)
{
    if (!command)
        return QStringLiteral("nothing");
    return QStringLiteral("meaning %1, files \"%2\", from \"%3\", to \"%4\", undone %5")
        .arg(int(command->meaning))
        .arg(command->files, command->source, command->destination)
        .arg(command->undone ? int(*command->undone) : 0);
}

// What the table reads of a sentence said from it.
Command expected(const CommandProduct::Said& said)
{
    Command command;
    const int what = said.meaning & ((1 << FileCommandTable::kChangeShift) - 1);
    command.meaning = what == FileCommandTable::whereKept ? FileCommandTable::find : Meaning(what);
    if (const int undone = (said.meaning & (FileCommandTable::kFromLast - 1)) >> FileCommandTable::kChangeShift)
        command.undone = Meaning(undone);
    if (said.object)
        command.undone = Meaning(*said.object);
    const QStringList& texts = said.carriedTexts;
    command.files = texts.value(0);
    if (command.meaning == FileCommandTable::move || command.meaning == FileCommandTable::copy) {
        const bool fromLast = said.meaning & FileCommandTable::kFromLast;
        command.source = texts.size() > 2 ? texts.at(fromLast ? 2 : 1) : QString();
        command.destination = texts.value(texts.size() > 2 && fromLast ? 1 : texts.size() - 1);
    } else if (command.meaning == FileCommandTable::rename) {
        command.destination = texts.value(1);
    }
    return command;
}

bool same(const Command& read, const Command& want)
{
    // The words as said: a sentence's first word is capitalised.
    return read.meaning == want.meaning && read.files.compare(want.files, Qt::CaseInsensitive) == 0 && read.source == want.source
           && read.destination == want.destination && read.undone == want.undone;
}

}  // namespace

// Every phrase of the files' table, in every shape it is said in, with every file, folder, new
// name and change named, bare and with fillers before, inside and after it, is that command of
// those files, taken from and put where it says.
TEST(FileCommandTable, EveryPhraseInEveryShapeWithEveryFillerIsItsCommandOfTheFilesAndFoldersSaid)
{
    QStringList wrong;
    const QList<CommandProduct::Said> said = CommandProduct::product(FileCommandTable::table(), EverydayFileRequests::grammarValues());
    for (const CommandProduct::Said& s : said) {
        const std::optional<Command> read = FileCommandTable::read(s.words);
        const Command want = expected(s);
        if (!read || !same(*read, want))
            wrong << s.told() + QStringLiteral(": ") + toldCommand(read) + QStringLiteral(", not ") + toldCommand(want);
    }
    EXPECT_GT(said.size(), 3000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n"
                                 << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The wordings people were heard saying, and their siblings in the other language, each read as
// its command, in German without being first made English.
TEST(FileCommandTable, EverydayFileCommandsInBothLanguages)
{
    const Meaning none = Meaning(0);
    const struct {
        const char* said;
        Meaning meaning;
        const char* files;
        const char* destination;
        Meaning undone;
    } cases[] = {
        {"where did I put the holiday photo list", FileCommandTable::find, "the holiday photo list", "", none},
        {"wo habe ich die Urlaubsfoto-Liste hingelegt?", FileCommandTable::find, "die Urlaubsfoto-Liste", "", none},
        {"undo the copy of the tax bill", FileCommandTable::undo, "the tax bill", "", FileCommandTable::copy},
        {"mach die Kopie der Steuerrechnung rückgängig", FileCommandTable::undo, "der Steuerrechnung", "", FileCommandTable::copy},
        {"mach das Verschieben der Rechnung rückgängig", FileCommandTable::undo, "der Rechnung", "", FileCommandTable::move},
        {"undo the move of the invoice", FileCommandTable::undo, "the invoice", "", FileCommandTable::move},
        {"kannst du das Umbenennen vom Mietvertrag rückgängig machen?", FileCommandTable::undo, "Mietvertrag", "", FileCommandTable::rename},
        {"undo the last move", FileCommandTable::undo, "", "", FileCommandTable::move},
        {"mach das rückgängig", FileCommandTable::undo, "das", "", none},
        {"leg meine Steuererklärung wieder zurück", FileCommandTable::undo, "meine Steuererklärung", "", none},
        {"put the boat papers back", FileCommandTable::undo, "the boat papers", "", none},
        {"verschieb die Rechnung bitte nach Downloads", FileCommandTable::move, "die Rechnung", "Downloads", none},
        {"Kannst du meine Steuererklärung auf den Schreibtisch verschieben?", FileCommandTable::move, "meine Steuererklärung",
         "den Schreibtisch", none},
        {"Steuererklärung auf den Schreibtisch verschieben", FileCommandTable::move, "Steuererklärung", "den Schreibtisch", none},
        {"leg die Rechnung in den Ordner Steuern ab", FileCommandTable::move, "die Rechnung", "den Ordner Steuern", none},
        {"put the boat papers in the Archive folder", FileCommandTable::move, "the boat papers", "the Archive folder", none},
        {"move the boat papers over to my desktop", FileCommandTable::move, "the boat papers", "my desktop", none},
        {"ich möchte, dass du die Bootspapiere in den Ordner Boot kopierst", FileCommandTable::copy, "die Bootspapiere", "den Ordner Boot",
         none},
        {"make a copy of report.txt in my documents", FileCommandTable::copy, "report.txt", "my documents", none},
        {"mach eine Kopie vom Mietvertrag auf den Schreibtisch", FileCommandTable::copy, "Mietvertrag", "den Schreibtisch", none},
        {"kopier mal kurz den Mietvertrag auf den Desktop", FileCommandTable::copy, "den Mietvertrag", "den Desktop", none},
        {"benenne den Mietvertrag in Mietvertrag alt um", FileCommandTable::rename, "den Mietvertrag", "Mietvertrag alt", none},
        {"could you rename report.txt to final-report.txt", FileCommandTable::rename, "report.txt", "final-report.txt", none},
        {"such mir mal den Mietvertrag raus", FileCommandTable::find, "den Mietvertrag", "", none},
        {"öffne die Bootspapiere", FileCommandTable::open, "die Bootspapiere", "", none},
    };
    for (const auto& c : cases) {
        const std::optional<Command> read = FileCommandTable::read(QString::fromUtf8(c.said));
        ASSERT_TRUE(read.has_value()) << c.said;
        EXPECT_EQ(read->meaning, c.meaning) << c.said;
        EXPECT_EQ(read->files, QString::fromUtf8(c.files)) << c.said;
        EXPECT_EQ(read->destination, QString::fromUtf8(c.destination)) << c.said;
        EXPECT_EQ(read->undone.value_or(none), c.undone) << c.said;
    }
    // Where the files come from, said before or after where they go, and what they are.
    const struct {
        const char* said;
        const char* files;
        const char* destination;
    } fromTo[] = {
        {"move the pdfs from my downloads to Documents", "the pdfs", "Documents"},
        {"move the pdfs to Documents from my downloads", "the pdfs", "Documents"},
        {"copy the brochure pdf out of downloads into my documents", "the brochure pdf", "Documents"},
        {"put the pdfs in Downloads into Documents", "the pdfs", "Documents"},
        {"verschiebe die PDFs aus den Downloads in die Dokumente", "die PDFs", "Documents"},
        {"could you copy the photos from my downloads over into Pictures", "the photos", "Pictures"},
        {"move the lease from my downloads over to Documents", "the lease", "Documents"},
        {"copy the tide table out of my downloads over to my documents", "the tide table", "Documents"},
    };
    for (const auto& c : fromTo) {
        const std::optional<Command> read = FileCommandTable::read(QString::fromUtf8(c.said));
        ASSERT_TRUE(read.has_value()) << c.said;
        EXPECT_EQ(read->files, QString::fromUtf8(c.files)) << c.said;
        EXPECT_EQ(TuskelFolderResolver::wellKnownFolder(read->source), QStringLiteral("Downloads")) << c.said;
        EXPECT_EQ(TuskelFolderResolver::wellKnownFolder(read->destination), QString::fromUtf8(c.destination)) << c.said;
    }
}

// What is no file command: how to do it, what was done, why, prose that names a file, a note or
// a meeting moved to what is no folder.
TEST(FileCommandTable, QuestionsReportsProseAndMovesIntoNoFolderAreNoFileCommand)
{
    for (const char* said : {"how do I move a file to the desktop?", "wie verschiebe ich eine Datei auf den Schreibtisch?",
                             "I moved the boat papers to my desktop yesterday", "Ich habe die Rechnung gestern nach Downloads verschoben",
                             "why did you move my pdf to Documents?", "warum ist meine Steuererklärung auf dem Schreibtisch?",
                             "leg den Termin auf Freitag", "verschiebe das Meeting auf morgen", "move my note about the boiler to Ideas",
                             "Kannst du die Notiz über den Ersatzschlüssel nach Privat verschieben?", "don't move the boat papers to my desktop",
                             "the invoice was copied to the desktop", "wir haben die Kopie der Rechnung gestern gemacht"}) {
        EXPECT_FALSE(FileCommandTable::read(QString::fromUtf8(said)).has_value())
            << said << " read as " << toldCommand(FileCommandTable::read(QString::fromUtf8(said))).toStdString();
    }
}
