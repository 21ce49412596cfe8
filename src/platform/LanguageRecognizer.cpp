/*
 * Turns a text into a language code, either by running cld2 over its UTF-8 bytes or by looking the
 * text up in a table filled beforehand.
 */
#include "platform/LanguageRecognizer.h"

// The cld2 header uses FILE without including its declaration.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>

namespace ploxen {

const LanguageRecognizer& LanguageRecognizer::system()
{
    // Made once, on the first call, even when several threads arrive together.
    static const Cld2LanguageRecognizer recognizer;
    return recognizer;
}

std::optional<QString> Cld2LanguageRecognizer::dominantLanguage(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return std::nullopt;
    bool reliable = false;
    int validPrefixBytes = 0;
    const CLD2::Language language =
        CLD2::DetectLanguageCheckUTF8(utf8.constData(), static_cast<int>(utf8.size()), true, &reliable, &validPrefixBytes);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE)
        return std::nullopt;
    return QString::fromLatin1(CLD2::LanguageCode(language));
}

std::optional<QString> InMemoryLanguageRecognizer::dominantLanguage(const QString& text) const
{
    // The whole text must match an entry exactly, case included; otherwise the fallback answers,
    // which may be empty.
    if (const auto it = languages_.constFind(text); it != languages_.constEnd())
        return it.value();
    return fallback_;
}

}  // namespace ploxen
