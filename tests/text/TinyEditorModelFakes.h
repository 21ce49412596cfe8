#pragma once

// A hand-made tokenizer and scripted models for the word-deletion editor's tests: everything but
// the trained models themselves is then real.

#include "text/TinyEditorModel.h"

#include <QMap>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ploxen::test {

// A tiny Metaspace tokenizer: a leading "▁" for every blank and the text's start, greedy longest
// match over a hand-made vocabulary, one token per other character; "<s>" and "</s>" around.
class HandMadeTinyTokenizer final : public TinyEditorTokenizer {
public:
    HandMadeTinyTokenizer()
    {
        const char16_t* pieces[] = {u"<s>", u"</s>", u"▁", u"▁so", u"▁um", u"▁the", u"▁meeting", u"▁is", u"▁at", u"▁three", u"▁uh",
                                    u"hello", u"▁there", u"▁go", u"▁we", u"."};
        for (const char16_t* piece : pieces)
            vocabulary << QString::fromUtf16(piece);
    }

    QList<int> encode(const QString& text) const override
    {
        const QString marked = QString(QChar(0x2581)) + QString(lowercases ? text.toLower() : text).replace(QLatin1Char(' '), QChar(0x2581));
        QList<int> ids;
        if (addsSpecialTokens)
            ids << 0;
        qsizetype at = 0;
        while (at < marked.size()) {
            int best = -1;
            for (int id = 2; id < vocabulary.size(); ++id) {
                if (marked.mid(at).startsWith(vocabulary[id]) && (best < 0 || vocabulary[id].size() > vocabulary[best].size()))
                    best = id;
            }
            if (best < 0) {
                ids << 1000 + marked.at(at).unicode();
                ++at;
            } else {
                ids << best;
                at += vocabulary[best].size();
            }
        }
        if (addsSpecialTokens)
            ids << 1;
        return ids;
    }
    QString decode(const QList<int>& ids, bool skipSpecialTokens) const override
    {
        QString text;
        for (int id : ids) {
            if (skipSpecialTokens && (id == 0 || id == 1))
                continue;
            text += tokenString(id).value_or(QString());
        }
        return text.replace(QChar(0x2581), QLatin1Char(' '));
    }
    std::optional<QString> tokenString(int id) const override
    {
        if (id >= 1000)
            return QString(QChar(char16_t(id - 1000)));
        if (id >= 0 && id < vocabulary.size())
            return vocabulary[id];
        return std::nullopt;
    }

    QStringList vocabulary;
    bool addsSpecialTokens = true;
    bool lowercases = false;
};

// An editor whose keep logits are scripted per token piece (keep by default), with hidden states
// hidden(t, k) = t + (k % 2), and a verifier with scripted logits; both record their inputs.
class ScriptedTinyEditorModel final : public TinyEditorModel {
public:
    Result<TinyEditorFeatures, QString> predict(const TinyEditorFeatures& inputs) const override
    {
        received.push_back(inputs);
        if (error)
            return failure(*error);
        if (verifierLogits) {
            TinyEditorArray logits(TinyEditorArray::ElementType::float32, {1, 2});
            logits.set(0, verifierLogits->first);
            logits.set(1, verifierLogits->second);
            return TinyEditorFeatures{{QStringLiteral("verifier_logits"), logits}};
        }
        const TinyEditorArray& ids = inputs.value(QStringLiteral("input_ids"));
        const qint64 n = ids.shape().value(1);
        TinyEditorArray keep(TinyEditorArray::ElementType::float32, {1, n, 2});
        TinyEditorArray hidden(TinyEditorArray::ElementType::float32, {1, n, 384});
        for (qint64 t = 0; t < n; ++t) {
            const auto logits = deleteLogits.value(tokenizer->tokenString(int(ids.at(t))).value_or(QString()), {0.0, 1.0});
            keep.set(t * 2, logits.first);
            keep.set(t * 2 + 1, logits.second);
            for (qint64 k = 0; k < 384; ++k)
                hidden.set(t * 384 + k, double(t + k % 2));
        }
        TinyEditorFeatures out{{QStringLiteral("keep_logits"), keep}, {QStringLiteral("hidden_states"), hidden}};
        if (dropOutput)
            out.remove(*dropOutput);
        return out;
    }

    const HandMadeTinyTokenizer* tokenizer = nullptr;
    QMap<QString, std::pair<double, double>> deleteLogits;  // piece -> (delete, keep)
    std::optional<std::pair<double, double>> verifierLogits;
    std::optional<QString> error;
    std::optional<QString> dropOutput;
    mutable std::vector<TinyEditorFeatures> received;
};

}  // namespace ploxen::test
