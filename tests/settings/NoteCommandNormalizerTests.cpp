#include "settings/NoteCommandNormalizer.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(NoteCommandNormalizer, SpokenCommandsBecomeNoteBodies)
{
    struct Case {
        QString spoken;
        QString body;
    };
    const std::vector<Case> cases = {
        {QString(), QString()},
        {QStringLiteral(" \n "), QString()},
        {QStringLiteral("Note to myself: call the bank"), QStringLiteral("Call the bank.")},
        {QStringLiteral("Notiere dir, dass ich Milch kaufen muss und dann den Müll rausbringen"),
         QStringLiteral("Milch kaufen & Müll rausbringen.")},
        {QStringLiteral("Melde dich bei der Bank"), QStringLiteral("Bei der Bank melden.")},
        {QStringLiteral("Notiz: Milch kaufen. milch kaufen"), QStringLiteral("Milch kaufen.")},
        // Two clauses, one of them "bei ...": joined by "und"; three are always.
        {QStringLiteral("Merke dir melde dich bei   Anna; Blumen gießen"), QStringLiteral("Bei Anna melden und Blumen gießen.")},
        {QStringLiteral("Notiz: Brot; Käse; ich sollte noch mal die Oma anrufen"), QStringLiteral("Brot und Käse und Oma anrufen.")},
        // Stacked command prefixes go one after the other.
        {QStringLiteral("Notiz an mich: merk dir, dass ich einen Termin machen muss"), QStringLiteral("Termin.")},
        // The courtesy said with the request is the request's.
        {QStringLiteral("Merk dir bitte, dass ich Milch kaufen muss"), QStringLiteral("Milch kaufen.")},
        {QStringLiteral("Notiere dir doch mal, dass ich die Oma anrufen sollte"), QStringLiteral("Oma anrufen.")},
        {QStringLiteral("Note to myself please: call the bank"), QStringLiteral("Call the bank.")},
        {QStringLiteral("Notiz: ihm die Neuigkeiten mitteilen"), QStringLiteral("Neuigkeiten mitteilen.")},
        {QStringLiteral("Notiz: Kommt sie mit?"), QStringLiteral("Kommt sie mit?")},
        // Only third-person statements: the text after the command prefix.
        {QStringLiteral("Notiz: er ist umgezogen. Sie wohnt in Köln"), QStringLiteral("er ist umgezogen. Sie wohnt in Köln")},
        // A trigger without a command prefix: the reduction is not shorter, the words stay.
        {QStringLiteral("Notizbuch kaufen"), QStringLiteral("Notizbuch kaufen")},
        // No trigger: only the final normalisation and the closing rule.
        {QStringLiteral("  Buy milk "), QStringLiteral("Buy milk")},
        {QStringLiteral("Buy milk."), QStringLiteral("Buy milk.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoteCommandNormalizer::normalizeForCapture(c.spoken), c.body) << c.spoken.toStdString();
}

TEST(NoteCommandNormalizer, AFullStopTheFinalNormalisationAddsIsRemovedFromAnOpenText)
{
    struct Case {
        QString spoken;
        QString normalized;
        QString body;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("buy milk"), QStringLiteral("Buy milk."), QStringLiteral("Buy milk")},
        {QStringLiteral("and then"), QStringLiteral("And then.."), QStringLiteral("And then..")},
        {QStringLiteral("buy milk!"), QStringLiteral("Buy milk."), QStringLiteral("Buy milk.")},
        // A command body ends in a full stop already, so the normalised one stays.
        {QStringLiteral("note: buy milk"), QStringLiteral("Buy milk."), QStringLiteral("Buy milk.")},
    };
    for (const auto& c : cases) {
        QStringList seen;
        const auto finalNormalization = [&](const QString& text) {
            seen << text;
            return QStringLiteral("  ") + c.normalized + QStringLiteral(" ");
        };
        EXPECT_EQ(NoteCommandNormalizer::normalizeForCapture(c.spoken, finalNormalization), c.body) << c.spoken.toStdString();
        EXPECT_EQ(seen.size(), 1);
    }
}
