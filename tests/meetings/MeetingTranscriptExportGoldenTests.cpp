// The three files of a transcript export, byte for byte against recorded files: a meeting whose
// segments carry word timings (cues of at most 8 words and 4 s, words out of order and blank ones,
// segments without words adding no cue, Markdown block openers escaped, a speaker line, CJK text
// past the first hour, a long silence starting a new paragraph of the text file), and one without
// any (one cue per segment, a cue text whose empty lines go, a short cue that ends where the next
// begins).
//
// After a deliberate change of a format, record the files again with
// PLOXEN_RECORD_EXPORT_GOLDEN=1 and review the fixtures' diff.

#include "meetings/MeetingRecordingViewModel.h"
#include "meetings/MeetingTranscriptExportFormatter.h"

#include "support/BuildPaths.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace transcriptExportGolden {

const Date kGeneratedAt = Date::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));

TranscriptSegment segment(const QString& text, double relative, std::optional<QString> label = std::nullopt,
                          QList<std::tuple<const char*, double, double>> words = {})
{
    QList<TranscriptionWordTiming> timings;
    for (const auto& [word, start, end] : words)
        timings.append({QString::fromUtf8(word), start, end, std::nullopt, false});
    return TranscriptSegment::make(text, relative, kGeneratedAt.addingSeconds(relative - 4000), 0, std::move(label), std::move(timings));
}

struct Meeting {
    const char* name;
    QList<TranscriptSegment> segments;
    double duration;
};

QList<Meeting> meetings()
{
    QList<std::tuple<const char*, double, double>> greeting;
    const char* greetingWords[] = {"Good", "morning", "everyone,", "let's", "start", "with", "the", "launch", "plan", "today."};
    for (int i = 0; i < 10; ++i)
        greeting.append({greetingWords[i], 0.35 * i, 0.35 * i + 0.3});
    return {
        {"words",
         {segment(QStringLiteral("Good morning everyone, let's start with the launch plan today."), 4.2, QStringLiteral("Ana"), greeting),
          segment(QStringLiteral("The budget review moves to Thursday."), 12,
                  std::nullopt,
                  {{"The", 0, 0.2}, {"budget", 0.3, 0.6}, {"  ", 0.62, 0.64}, {"moves", 5.0, 5.4}, {"review", 0.65, 0.9},
                   {"to", 5.5, 5.6}, {"Thursday.", 5.7, 5.75}}),
          segment(QStringLiteral("# Risks\n- hiring is slow\n1. vendor delay"), 95.5, QStringLiteral("Ben")),
          segment(QStringLiteral("明天下午三点在会议室讨论发布计划。  \n"), 3725.25, std::nullopt, {{"明天下午三点", 0, 0.1}})},
         3731.6},
        {"segments",
         {segment(QStringLiteral("Welcome back."), 0, QStringLiteral("Kim")),
          segment(QStringLiteral("first line\r\n\n  \nsecond line"), 0.2),
          segment(QStringLiteral("Numbers: 2019 - 2021 🚀"), 59.999, QStringLiteral("Kim"))},
         61},
    };
}

struct Format {
    const char* extension;
    QString (*build)(const Meeting&);
};

const Format kFormats[] = {
    {"txt", [](const Meeting& m) { return MeetingRecordingViewModel::buildTranscriptContent(m.segments, m.duration, kGeneratedAt); }},
    {"md", [](const Meeting& m) { return MeetingTranscriptExportFormatter::markdown(m.segments, kGeneratedAt, m.duration); }},
    {"srt", [](const Meeting& m) { return MeetingTranscriptExportFormatter::srt(m.segments, m.duration); }},
};

}  // namespace transcriptExportGolden

TEST(MeetingTranscriptExportGolden, EachFormatMatchesItsRecordedFile)
{
    using namespace transcriptExportGolden;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const bool record = qEnvironmentVariableIsSet("PLOXEN_RECORD_EXPORT_GOLDEN");
    for (const Meeting& meeting : meetings()) {
        for (const Format& format : kFormats) {
            // The files are written as UTF-8 of these texts (MeetingRecordingViewModel::exportTranscript).
            const QByteArray written = format.build(meeting).toUtf8();
            const QString path =
                test::fixturesFolder() + QStringLiteral("/meetings/transcript-%1.%2").arg(QLatin1String(meeting.name), QLatin1String(format.extension));
            if (record) {
                QSaveFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(written) == written.size() && out.commit()) << path.toStdString();
                continue;
            }
            QFile golden(path);
            ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_EQ(written, golden.readAll()) << path.toStdString();
        }
    }
    QLocale::setDefault(QLocale::c());
}

}  // namespace
}  // namespace ploxen
