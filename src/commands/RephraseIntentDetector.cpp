#include "commands/RephraseIntentDetector.h"

#include "platform/Log.h"
#include "text/TextMetrics.h"
#include "text/TextTools.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<RephraseTonality, const char*>, 8> kRephraseTonalities{{
    {RephraseTonality::kind, "kind"},
    {RephraseTonality::kindly, "kindly"},
    {RephraseTonality::friendly, "friendly"},
    {RephraseTonality::professional, "professional"},
    {RephraseTonality::formal, "formal"},
    {RephraseTonality::casual, "casual"},
    {RephraseTonality::polite, "polite"},
    {RephraseTonality::neutral, "neutral"},
}};

QString rephraseLoweredComposed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower();
}

std::optional<RephraseTonality> rephraseFirstTonality(const QString& lowered)
{
    for (const auto& keyword : RephraseIntentDetector::tonalityKeywords()) {
        if (TextMetrics::containsWholePhrase(lowered, keyword.phrase))
            return keyword.tonality;
    }
    return std::nullopt;
}

}  // namespace

QList<RephraseTonality> allRephraseTonalities()
{
    QList<RephraseTonality> all;
    for (const auto& entry : kRephraseTonalities)
        all << entry.first;
    return all;
}

QString promptInstruction(RephraseTonality tonality)
{
    switch (tonality) {
    case RephraseTonality::kind:
    case RephraseTonality::kindly:
        return QStringLiteral("Make the text kind, warm, and considerate. Be friendly and empathetic.");
    case RephraseTonality::friendly: return QStringLiteral("Make the text warm and approachable. Keep it casual but sincere.");
    case RephraseTonality::professional:
        return QStringLiteral("Make the text professional and business-appropriate. Clear and respectful.");
    case RephraseTonality::formal: return QStringLiteral("Make the text formal and official. Use proper language and structure.");
    case RephraseTonality::casual: return QStringLiteral("Make the text casual and relaxed. Natural, everyday language.");
    case RephraseTonality::polite: return QStringLiteral("Make the text polite and courteous. Respectful and considerate.");
    case RephraseTonality::neutral:
        return QStringLiteral("Clean up the text while preserving the original meaning. Fix grammar and improve clarity.");
    }
    return {};
}

RephraseIntentDetector::RephraseIntentDetector()
{
    LogLine(QStringLiteral("[RephraseIntentDetector]")).text(QStringLiteral("Initialized with %1 keywords").arg(rephraseKeywords().size()));
}

const RephraseIntentDetector& RephraseIntentDetector::shared()
{
    static const RephraseIntentDetector instance;
    return instance;
}

const QStringList& RephraseIntentDetector::rephraseKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("rephrase"), QStringLiteral("rephrase this"), QStringLiteral("rephrase it"), QStringLiteral("rephrase email"),
        QStringLiteral("rewrite this"), QStringLiteral("rewrite it"), QStringLiteral("rewrite this email"),
        QStringLiteral("grammar correct"), QStringLiteral("grammar corrected"), QStringLiteral("correct grammar"),
        QStringLiteral("grammar correction"), QStringLiteral("fix grammar"), QStringLiteral("fix the grammar"),
        QStringLiteral("correct this"), QStringLiteral("make this"), QStringLiteral("make it"), QStringLiteral("sound more"),
        QStringLiteral("sounds more"), QStringLiteral("formalize"), QStringLiteral("formalize this"), QStringLiteral("reformulate"),
        QStringLiteral("reformulate this"), QStringLiteral("formuliere das"), QStringLiteral("formuliere dies"),
        QStringLiteral("formuliere es"), QStringLiteral("formulier das"), QStringLiteral("mach das"), QStringLiteral("mach es"),
        QStringLiteral("schreib das um"), QStringLiteral("schreib es um"), QStringLiteral("schreib neu"), QStringLiteral("formuliere neu"),
        QStringLiteral("formulier neu"), QStringLiteral("umformulieren"), QStringLiteral("grammatik korrigieren"),
        QStringLiteral("korrigiere die grammatik"), QStringLiteral("grammatik verbessern"), QStringLiteral("korrigiere das"),
        QStringLiteral("freundlicher"), QStringLiteral("höflicher"), QStringLiteral("professioneller"), QStringLiteral("formeller"),
        QStringLiteral("reformule"), QStringLiteral("reformule ceci"), QStringLiteral("reformule ça"), QStringLiteral("reecris"),
        QStringLiteral("réécris"), QStringLiteral("reecris ceci"), QStringLiteral("réécris ceci"), QStringLiteral("corrige la grammaire"),
        QStringLiteral("corrige ce texte"), QStringLiteral("plus professionnel"), QStringLiteral("plus formel"),
        QStringLiteral("reformula"), QStringLiteral("reformula esto"), QStringLiteral("reescribe"), QStringLiteral("reescribe esto"),
        QStringLiteral("corrige la gramatica"), QStringLiteral("corrige la gramática"), QStringLiteral("corrige este texto"),
        QStringLiteral("reformula esto"), QStringLiteral("reescribe este texto"), QStringLiteral("mas profesional"),
        QStringLiteral("más profesional"), QStringLiteral("mas formal"), QStringLiteral("más formal"),
    };
    return keywords;
}

const QStringList& RephraseIntentDetector::toneDependentKeywords()
{
    static const QStringList keywords = {QStringLiteral("make this"), QStringLiteral("make it"),     QStringLiteral("sound more"),
                                         QStringLiteral("sounds more"), QStringLiteral("mach das"), QStringLiteral("mach es")};
    return keywords;
}

const QList<RephraseIntentDetector::TonalityKeyword>& RephraseIntentDetector::tonalityKeywords()
{
    using T = RephraseTonality;
    static const QList<TonalityKeyword> keywords = {
        {QStringLiteral("kindly"), T::kindly},          {QStringLiteral("super kind"), T::kind},
        {QStringLiteral("super nice"), T::kind},        {QStringLiteral("kinder"), T::kind},
        {QStringLiteral("nicer"), T::kind},             {QStringLiteral("kind"), T::kind},
        {QStringLiteral("nice"), T::kind},              {QStringLiteral("friendlier"), T::friendly},
        {QStringLiteral("friendly"), T::friendly},      {QStringLiteral("warmer"), T::friendly},
        {QStringLiteral("warm"), T::friendly},          {QStringLiteral("professional"), T::professional},
        {QStringLiteral("professionally"), T::professional}, {QStringLiteral("engineering"), T::professional},
        {QStringLiteral("engineering language"), T::professional}, {QStringLiteral("engineering tone"), T::professional},
        {QStringLiteral("engineer"), T::professional},  {QStringLiteral("business"), T::professional},
        {QStringLiteral("informal"), T::casual},        {QStringLiteral("formally"), T::formal},
        {QStringLiteral("formal"), T::formal},          {QStringLiteral("official"), T::formal},
        {QStringLiteral("casually"), T::casual},        {QStringLiteral("casual"), T::casual},
        {QStringLiteral("relaxed"), T::casual},         {QStringLiteral("politely"), T::polite},
        {QStringLiteral("polite"), T::polite},          {QStringLiteral("courteous"), T::polite},
        {QStringLiteral("super lieb"), T::kind},        {QStringLiteral("superlieb"), T::kind},
        {QStringLiteral("freundlicher"), T::friendly},  {QStringLiteral("freundlich"), T::friendly},
        {QStringLiteral("lieb"), T::kind},              {QStringLiteral("nett"), T::kind},
        {QStringLiteral("professioneller"), T::professional}, {QStringLiteral("professionell"), T::professional},
        {QStringLiteral("geschäftlich"), T::professional}, {QStringLiteral("förmlicher"), T::formal},
        {QStringLiteral("förmlich"), T::formal},        {QStringLiteral("formeller"), T::formal},
        {QStringLiteral("formell"), T::formal},         {QStringLiteral("lockerer"), T::casual},
        {QStringLiteral("locker"), T::casual},          {QStringLiteral("entspannt"), T::casual},
        {QStringLiteral("höflicher"), T::polite},       {QStringLiteral("höflich"), T::polite},
        {QStringLiteral("plus professionnel"), T::professional}, {QStringLiteral("professionnel"), T::professional},
        {QStringLiteral("plus formel"), T::formal},     {QStringLiteral("formel"), T::formal},
        {QStringLiteral("plus poli"), T::polite},       {QStringLiteral("poli"), T::polite},
        {QStringLiteral("plus amical"), T::friendly},   {QStringLiteral("amical"), T::friendly},
        {QStringLiteral("más profesional"), T::professional}, {QStringLiteral("mas profesional"), T::professional},
        {QStringLiteral("profesional"), T::professional}, {QStringLiteral("más formal"), T::formal},
        {QStringLiteral("mas formal"), T::formal},      {QStringLiteral("formal"), T::formal},
        {QStringLiteral("más amable"), T::friendly},    {QStringLiteral("mas amable"), T::friendly},
        {QStringLiteral("amable"), T::friendly},        {QStringLiteral("más cortés"), T::polite},
        {QStringLiteral("mas cortés"), T::polite},      {QStringLiteral("cortés"), T::polite},
    };
    return keywords;
}

RephraseIntent RephraseIntentDetector::parse(const QString& text) const
{
    const QString lowered = rephraseLoweredComposed(text);
    const std::optional<RephraseTonality> tone = rephraseFirstTonality(lowered);
    bool isRephrase = false;
    for (const QString& keyword : rephraseKeywords()) {
        if (!TextMetrics::containsWholePhrase(lowered, keyword))
            continue;
        if (toneDependentKeywords().contains(keyword) && !tone)
            continue;
        isRephrase = true;
        break;
    }
    if (!isRephrase)
        return RephraseIntent::none();
    const RephraseTonality tonality = tone.value_or(RephraseTonality::neutral);
    LogLine(QStringLiteral("[RephraseIntentDetector]"), QStringLiteral("✅"))
        .text(QStringLiteral("Detected rephrase intent with tonality: ") + toString(tonality));
    LogLine(QStringLiteral("[RephraseIntentDetector]"), QStringLiteral("📝"))
        .text(QStringLiteral("Command chars=%1").arg(TextTools::graphemeCount(text)));
    return RephraseIntent{true, tonality, text};
}

bool RephraseIntentDetector::mightBeRephraseCommand(const QString& text) const
{
    const QString lowered = rephraseLoweredComposed(text);
    for (const QString& keyword : rephraseKeywords()) {
        if (TextMetrics::containsWholePhrase(lowered, keyword))
            return true;
    }
    return false;
}

}  // namespace ploxen
