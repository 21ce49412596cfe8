#pragma once

// The desktop clipboard, as the selection capture needs it: the plain text, and a snapshot of
// the whole clipboard (every format it offers, images and rich text included) that can be put
// back exactly, so that a synthetic copy never costs the user what they had copied.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ploxen {

struct ClipboardSnapshot {
    // Every format the clipboard offered with its bytes, in the order offered.
    QList<QPair<QString, QByteArray>> formats;

    bool isEmpty() const { return formats.isEmpty(); }
    friend bool operator==(const ClipboardSnapshot&, const ClipboardSnapshot&) = default;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual ClipboardSnapshot snapshot() const = 0;
    // Replaces the clipboard by exactly what `snapshot` held (an empty snapshot clears it).
    virtual void restore(const ClipboardSnapshot& snapshot) = 0;
    virtual void clear() = 0;
    // The plain text on the clipboard; nullopt when it offers none.
    virtual std::optional<QString> text() const = 0;
    virtual void setText(const QString& text) = 0;
};

// The real clipboard through QClipboard (main thread only).
class QtClipboard final : public Clipboard {
public:
    ClipboardSnapshot snapshot() const override;
    void restore(const ClipboardSnapshot& snapshot) override;
    void clear() override;
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
};

// A clipboard held in memory, for tests.
class InMemoryClipboard final : public Clipboard {
public:
    ClipboardSnapshot snapshot() const override { return contents_; }
    void restore(const ClipboardSnapshot& snapshot) override { contents_ = snapshot; }
    void clear() override { contents_ = {}; }
    std::optional<QString> text() const override;
    void setText(const QString& text) override;
    // Puts one format on the clipboard, replacing everything else.
    void setData(const QString& mimeType, const QByteArray& data) { contents_ = {{{mimeType, data}}}; }

private:
    ClipboardSnapshot contents_;
};

}  // namespace ploxen
