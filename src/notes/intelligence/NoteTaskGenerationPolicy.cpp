/*
 * Sorts a note into a domain by keywords and uses that domain in two ways: domainHint turns it
 * into a line of guidance, and isSemanticallyGrounded uses its terms to judge whether a task
 * belongs to the note. Both go through inferDomain, so they agree on the domain of a given text.
 * Matching is by substring on lower-cased text, which means that the table entries must be in
 * lower case and that a stem also finds its longer forms. The functions keep no state beyond
 * constant tables.
 */
#include "notes/intelligence/NoteTaskGenerationPolicy.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>

namespace ploxen::NoteTaskGenerationPolicy {

namespace {

// One row of the keyword table: a single hit among the keywords is enough to choose the domain.
struct DomainWords {
    NoteTaskGenerationDomain domain;
    QStringList keywords;
};

// The order of the rows is a ranking, because inferDomain stops at the first row with a hit.
// "Shopping for bread" is shopping although "bread" is a baking keyword, and "Call work" is a
// contact follow-up, not a work reminder. A new row must be placed with this in mind, and the
// array size raised with it.
const std::array<DomainWords, 5>& domainKeywords()
{
    static const std::array<DomainWords, 5> table{{
        {NoteTaskGenerationDomain::shopping,
         {QStringLiteral("einkauf"), QStringLiteral("einkaufen"), QStringLiteral("einkaufsliste"), QStringLiteral("shopping"),
          QStringLiteral("grocery"), QStringLiteral("groceries"), QStringLiteral("lebensmittel"), QStringLiteral("besorgen")}},
        {NoteTaskGenerationDomain::breadBaking,
         {QStringLiteral("bread"), QStringLiteral("bake"), QStringLiteral("baked"), QStringLiteral("dough"), QStringLiteral("sourdough"),
          QStringLiteral("loaf"), QStringLiteral("brot"), QStringLiteral("teig"), QStringLiteral("backen")}},
        {NoteTaskGenerationDomain::contactFollowUp,
         {QStringLiteral("kontakt"), QStringLiteral("contact"), QStringLiteral("message"), QStringLiteral("call"), QStringLiteral("anrufen"),
          QStringLiteral("melden"), QStringLiteral("neuigkeiten"), QStringLiteral("umgezogen"), QStringLiteral("moved"),
          QStringLiteral("reconnect"), QStringLiteral("mitteilen")}},
        {NoteTaskGenerationDomain::cooking,
         {QStringLiteral("cook"), QStringLiteral("cooking"), QStringLiteral("recipe"), QStringLiteral("meal"), QStringLiteral("kitchen"),
          QStringLiteral("dish"), QStringLiteral("essen"), QStringLiteral("kochen"), QStringLiteral("rezept")}},
        {NoteTaskGenerationDomain::workReminder,
         {QStringLiteral("arbeit"), QStringLiteral("work"), QStringLiteral("office"), QStringLiteral("shift"), QStringLiteral("dienst"),
          QStringLiteral("schicht")}},
    }};
    return table;
}

// Words a fitting task may use although the note does not contain them. Many are stems, so that
// one entry covers several forms: "knet" finds "kneten". "vorrät" and "vorrat" are both listed
// because the umlaut makes them different substrings.
QStringList domainTerms(NoteTaskGenerationDomain domain)
{
    switch (domain) {
    case NoteTaskGenerationDomain::shopping:
        return {QStringLiteral("einkauf"), QStringLiteral("lebensmittel"), QStringLiteral("vorrät"), QStringLiteral("vorrat"),
                QStringLiteral("mahlzeit"), QStringLiteral("zutaten"), QStringLiteral("bedarf"), QStringLiteral("liste"),
                QStringLiteral("grocer"), QStringLiteral("supplies"), QStringLiteral("meal"), QStringLiteral("ingredients"),
                QStringLiteral("pantry"), QStringLiteral("buy")};
    case NoteTaskGenerationDomain::breadBaking:
        return {QStringLiteral("dough"), QStringLiteral("knead"), QStringLiteral("proof"), QStringLiteral("bake"), QStringLiteral("loaf"),
                QStringLiteral("score"), QStringLiteral("teig"), QStringLiteral("knet"), QStringLiteral("gehen"), QStringLiteral("back")};
    case NoteTaskGenerationDomain::contactFollowUp:
        return {QStringLiteral("kontakt"), QStringLiteral("anruf"), QStringLiteral("anrufen"), QStringLiteral("meld"),
                QStringLiteral("nachricht"), QStringLiteral("contact"), QStringLiteral("call"), QStringLiteral("message"),
                QStringLiteral("reach out")};
    case NoteTaskGenerationDomain::cooking:
        return {QStringLiteral("koch"), QStringLiteral("zutaten"), QStringLiteral("vorbereit"), QStringLiteral("gericht"),
                QStringLiteral("recipe"), QStringLiteral("ingredients"), QStringLiteral("prep"), QStringLiteral("cook")};
    // With no terms here, containsAnyOf gives false, so a task for such a note has to share a
    // keyword with the note itself.
    case NoteTaskGenerationDomain::workReminder:
    case NoteTaskGenerationDomain::defaultTopic:
        return {};
    }
    return {};
}

bool containsAnyOf(const QString& text, const QStringList& phrases)
{
    return std::any_of(phrases.cbegin(), phrases.cend(), [&](const QString& phrase) { return text.contains(phrase); });
}

// Expects lower-cased input: a capital letter would count as a separator. So does a letter outside
// this set, which means "café" is cut to "caf" and is then too short to be a keyword.
bool isGroundingWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'ä' || c == u'ö' || c == u'ü' || c == u'ß' || c.isSpace();
}

}  // namespace

// Gives the default domain when no row matches, which includes an empty note.
NoteTaskGenerationDomain inferDomain(const QString& noteText)
{
    const QString lowered = noteText.toLower();
    for (const DomainWords& entry : domainKeywords()) {
        if (containsAnyOf(lowered, entry.keywords))
            return entry.domain;
    }
    return NoteTaskGenerationDomain::defaultTopic;
}

QString domainHint(const QString& noteText)
{
    // Markers with a space on both sides match whole words; those with a leading space alone match
    // beginnings, so " einkauf" also finds "Einkaufsliste".
    static const QStringList germanMarkers{QStringLiteral(" ich "), QStringLiteral(" und "),    QStringLiteral(" muss "),
                                           QStringLiteral(" einkauf"), QStringLiteral(" essen "), QStringLiteral(" arbeit "),
                                           QStringLiteral(" kontakt"), QStringLiteral(" morgen ")};
    // The added spaces let a marker match at the very start or end of the note: "Ich koche"
    // becomes " ich koche " and contains " ich ".
    const bool german = containsAnyOf(QLatin1Char(' ') + noteText.toLower() + QLatin1Char(' '), germanMarkers);
    switch (inferDomain(noteText)) {
    case NoteTaskGenerationDomain::shopping:
        return german ? QStringLiteral("Einkaufen: Bedarf oder Mahlzeiten klären, Vorräte prüfen, Einkaufsliste erstellen und "
                                       "Lebensmittel einkaufen. Keine Zeitplanung, außer die Notiz verlangt sie.")
                      : QStringLiteral("Shopping: clarify needs or meals, check supplies, make the list, and buy groceries. Do not "
                                       "schedule unless the note asks for it.");
    // The hints for baking and for the default domain have one wording, whatever language was
    // detected.
    case NoteTaskGenerationDomain::breadBaking:
        return QStringLiteral("Bread baking steps (mix/knead, proof, bake).");
    case NoteTaskGenerationDomain::contactFollowUp:
        return german ? QStringLiteral("Kontakt/Follow-up: Kontaktdaten prüfen, melden, relevante Neuigkeiten teilen.")
                      : QStringLiteral("Contact follow-up: check details, reach out, share relevant updates.");
    case NoteTaskGenerationDomain::cooking:
        return german ? QStringLiteral("Kochen: Zutaten klären, vorbereiten, kochen.")
                      : QStringLiteral("Cooking: clarify ingredients, prep, cook.");
    case NoteTaskGenerationDomain::workReminder:
        return german ? QStringLiteral("Arbeitsaufgabe: konkret vorbereiten und erledigen.")
                      : QStringLiteral("Work task: prepare and complete the concrete work.");
    case NoteTaskGenerationDomain::defaultTopic:
        break;
    }
    return QStringLiteral("Infer ordinary next actions required by the stated goal; avoid generic planning and invented facts.");
}

// Accepts a task that contains a keyword of the note or, failing that, a term of the note's
// domain. For the note "Einkauf für Samstag" the keywords are "einkauf" and "samstag". "Vorräte
// prüfen" has neither but passes through the shopping term "vorrät"; "Auto waschen" matches
// nothing and is refused.
bool isSemanticallyGrounded(const QString& taskText, const QString& noteText)
{
    // Common words that say nothing about the subject of a note; as keywords they would let
    // unrelated tasks pass.
    static const QSet<QString> stopWords{
        QStringLiteral("about"), QStringLiteral("with"),  QStringLiteral("from"),     QStringLiteral("that"),  QStringLiteral("this"),
        QStringLiteral("your"),  QStringLiteral("note"),  QStringLiteral("topic"),    QStringLiteral("task"),  QStringLiteral("tasks"),
        QStringLiteral("today"), QStringLiteral("tomorrow"), QStringLiteral("next"),  QStringLiteral("step"),  QStringLiteral("steps"),
        QStringLiteral("reminder"), QStringLiteral("memo"), QStringLiteral("must"),   QStringLiteral("need"),  QStringLiteral("und"),
        QStringLiteral("oder"),  QStringLiteral("aber"),  QStringLiteral("nicht"),    QStringLiteral("eine"),  QStringLiteral("einem"),
        QStringLiteral("einer"), QStringLiteral("diese"), QStringLiteral("dieser"),   QStringLiteral("heute"), QStringLiteral("morgen"),
        QStringLiteral("muss"),  QStringLiteral("soll"),  QStringLiteral("noch")};
    constexpr int kMostNoteKeywords = 12;
    const QString task = taskText.toLower();
    QString note = noteText.toLower();
    // Punctuation turns into spaces, so that "milk,eggs" gives two words and not one that no task
    // would contain.
    for (QChar& c : note) {
        if (!isGroundingWordCharacter(c))
            c = u' ';
    }
    QStringList keywords;
    for (const QString& word : note.simplified().split(QLatin1Char(u' '), Qt::SkipEmptyParts)) {
        // Words of three characters or fewer are skipped, as they would turn up inside many
        // unrelated words. Repeats are skipped too, so the limit counts distinct keywords.
        if (word.size() > 3 && !stopWords.contains(word) && !keywords.contains(word))
            keywords << word;
        // The first twelve keywords stand for the note; words after them are not compared with the
        // task.
        if (keywords.size() == kMostNoteKeywords)
            break;
    }
    // A note that yields no keyword, for example a blank one, offers nothing to compare with, so
    // the task is accepted. The search runs one way, for note words inside the task: "einkaufen"
    // in the note does not find "Einkauf" in a task, and such a pair is left to the domain terms
    // below.
    if (keywords.isEmpty() || containsAnyOf(task, keywords))
        return true;
    return containsAnyOf(task, domainTerms(inferDomain(noteText)));
}

}  // namespace ploxen::NoteTaskGenerationPolicy
