#include "agent/FilesNamedInWords.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <vector>

using namespace ploxen;

namespace {

struct NamedCase {
    const char* said;
    QStringList present;
    QStringList named;  // the files the words name, in the order given
    bool several;       // whether the words ask for more than one
};

}  // namespace

// The files some words name: those whose names hold more than half of the words, in any order
// and spelling, and of them the ones holding the most; equally good ones all, and whether the
// words ask for all of them or for one.
TEST(FilesNamedInWords, TheFilesWhoseNamesHoldTheMostOfTheWords)
{
    const std::vector<NamedCase> cases{
        {"the boat papers", {"a/boat-papers.pdf", "a/boat-trip.txt", "a/tax.pdf"}, {"a/boat-papers.pdf"}, false},
        {"the papers for the boat", {"a/BoatPapers2026.pdf", "a/boat-trip.txt"}, {"a/BoatPapers2026.pdf"}, false},
        {"the boat insurance renewal letter", {"a/Boat-Insurance-Letter.pdf", "a/home-insurance.pdf"}, {"a/Boat-Insurance-Letter.pdf"}, false},
        {"Anna's CV", {"a/Anna-CV.pdf", "a/recvd-orders.pdf"}, {"a/Anna-CV.pdf"}, false},
        {"the file called boat insurance", {"a/Boat-Insurance-Letter.pdf"}, {"a/Boat-Insurance-Letter.pdf"}, false},
        {"my 2025 tax return", {"a/tax-return-2024.pdf", "b/tax-return-2025.pdf"}, {"b/tax-return-2025.pdf"}, false},
        {"packing-list.txt", {"a/packing-list.md", "b/packing-list.txt"}, {"b/packing-list.txt"}, false},
        {"the invoice", {"a/invoice-march.pdf", "b/Invoice April.pdf"}, {"a/invoice-march.pdf", "b/Invoice April.pdf"}, false},
        {"the invoices", {"a/invoice-march.pdf", "b/Invoice April.pdf"}, {"a/invoice-march.pdf", "b/Invoice April.pdf"}, true},
        {"both leases", {"a/lease-harbour.pdf", "b/lease-marina.pdf"}, {"a/lease-harbour.pdf", "b/lease-marina.pdf"}, true},
        {"meine Steuererklärung", {"a/Steuererklaerung-2025.pdf", "a/Steuerbescheid.pdf"}, {"a/Steuererklaerung-2025.pdf"}, false},
        {"die Rechnungen", {"a/Rechnung-Maerz.pdf", "a/Mahnung.pdf"}, {"a/Rechnung-Maerz.pdf"}, true},
        {"die Bootspapiere", {"a/Bootspapiere.pdf", "a/Bootsausflug.txt"}, {"a/Bootspapiere.pdf"}, false},
        // No name holds more than half of the words, or only a word's look-alike: a file offered
        // for two words holds both.
        {"the boat papers", {"a/boat-trip.txt", "a/tax-papers.pdf"}, {}, false},
        {"die Bootspapiere vom Hafen", {"a/Bootsausflug.txt"}, {}, false},
        {"the ferry tickets", {"a/boat-trip.txt"}, {}, false},
        {"the boat insurance renewal letter", {"a/boat-trip.txt"}, {}, false},
        {"my notes", {"a/notary-letter.pdf"}, {}, false},
        {"the id card", {"a/holiday.pdf"}, {}, false},
    };
    for (const NamedCase& c : cases) {
        const QStringList words = FilesNamedInWords::namingWords(QString::fromUtf8(c.said));
        const QStringList named = FilesNamedInWords::best(c.present, words);
        EXPECT_EQ(named, c.named) << c.said << " read as " << words.join(u'|').toStdString();
        if (named.size() > 1)
            EXPECT_EQ(FilesNamedInWords::asksForSeveral(QString::fromUtf8(c.said), words, named), c.several) << c.said;
    }
}

// What names a file in what was said: its own words, a name with its extension whole; never the
// words around a name, in English or German.
TEST(FilesNamedInWords, OnlyTheWordsThatNameAFile)
{
    const std::vector<std::pair<const char*, QStringList>> cases{
        {"the file called boat insurance", {"boat", "insurance"}},
        {"the scan of my passport", {"passport"}},
        {"Anna's CV", {"Anna", "CV"}},
        {"my latest invoice pdf", {"invoice"}},
        {"(packing-list.txt),", {"packing-list.txt"}},
        {"die Datei namens Mietvertrag", {"Mietvertrag"}},
        {"den Mietvertrag von meiner Wohnung", {"Mietvertrag", "Wohnung"}},
    };
    for (const auto& [said, words] : cases)
        EXPECT_EQ(FilesNamedInWords::namingWords(QString::fromUtf8(said)), words) << said;
}

// A word for a kind of file said among a file's words ("photo" in "the holiday photo list") names
// a file whose name holds it with the others, whatever its type; where none does, it is the kind
// asked for. A file of the kind holding the other words answers as well as such a name: both are
// offered.
TEST(FilesNamedInWords, AKindsWordAFileNameHoldsIsOneOfItsWords)
{
    const QStringList photos{QStringLiteral("jpg"), QStringLiteral("png")};
    const struct {
        const char* said;
        QStringList present;
        QStringList named;
    } cases[] = {
        {"the holiday photo list", {"a/holiday-photo-list.txt", "a/holiday-crete.jpg", "a/shopping-list.txt"}, {"a/holiday-photo-list.txt"}},
        {"die Foto-Liste vom Urlaub", {"a/Urlaub-Foto-Liste.txt", "a/Urlaub-Strand.jpg"}, {"a/Urlaub-Foto-Liste.txt"}},
        {"my holiday photos", {"a/holiday-crete.jpg", "a/work.png", "a/ideas.txt"}, {"a/holiday-crete.jpg"}},
        {"my holiday photos", {"a/holiday-crete.jpg", "a/holiday-photo-ideas.txt"}, {"a/holiday-crete.jpg", "a/holiday-photo-ideas.txt"}},
        {"the crete photos", {"a/holiday-photo-list.txt"}, {}},
    };
    for (const auto& c : cases) {
        const QString said = QString::fromUtf8(c.said);
        const QStringList named = FilesNamedInWords::bestOfKind(
            c.present, FilesNamedInWords::namingWords(said), FilesNamedInWords::kindWords(said),
            [&photos](const QString& path) { return photos.contains(QFileInfo(path).suffix()); });
        EXPECT_EQ(named, c.named) << c.said;
    }
}
