/*
 * Pins the payloads that in-app notifications carry and how they are posted. Typed values go
 * through userInfo() or an info helper into a QVariantMap, and fromUserInfo() or a key reader
 * brings them back, yielding nothing when a required value is missing or has the wrong type.
 * Several cases write the expected map by hand, so a writer and a reader that drift together are
 * still caught. The last test sends a payload through a NotificationCenter from a worker thread
 * and waits for it to arrive on the main thread.
 */
#include "records/AppNotifications.h"
#include "records/RecordingStateChange.h"

#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ploxen;
namespace N = ploxen::AppNotifications;

// The whole list is compared, so a name that is added, removed, renamed or moved in allNames()
// fails here until the same change is made at the same position below.
TEST(AppNotifications, NamesInDeclarationOrder)
{
    const QStringList expected{
        QStringLiteral("toggleRecording"),
        QStringLiteral("recordingStateChanged"),
        QStringLiteral("audioLevelUpdated"),
        QStringLiteral("stopLockedRecording"),
        QStringLiteral("transcriptionCompleted"),
        QStringLiteral("transcriptionPartialResult"),
        QStringLiteral("cancelRecording"),
        QStringLiteral("showOnboarding"),
        QStringLiteral("showWorkTimer"),
        QStringLiteral("showNotes"),
        QStringLiteral("showAssistantTab"),
        QStringLiteral("showTranscriptionSettings"),
        QStringLiteral("showReminders"),
        QStringLiteral("showMeetingsTab"),
        QStringLiteral("showMeetingSession"),
        QStringLiteral("meetingHotkeyToggleRecording"),
        QStringLiteral("meetingEscapeAction"),
        QStringLiteral("meetingWindowVisibilityChanged"),
        QStringLiteral("countdownTimerCompleted"),
        QStringLiteral("assistantChatInputFocusChanged"),
        QStringLiteral("ploxenTextInputFocusChanged"),
        QStringLiteral("ploxenTextInputInject"),
        QStringLiteral("ploxenTextInputInjectHandled"),
        QStringLiteral("assistantCloseConnectedTools"),
        QStringLiteral("tuskelShowAccountAuth"),
        QStringLiteral("tuskelShowCentralAccountAuth"),
        QStringLiteral("tuskelAuthDidComplete"),
        QStringLiteral("tuskelBeginOnboardingHotkeySetup"),
        QStringLiteral("tuskelOnboardingPromptOwnerActivated"),
        QStringLiteral("tuskelOnboardingPromptOwnerDeactivated"),
        QStringLiteral("tuskelOnboardingDidComplete"),
    };
    // allNames() yields Latin-1 views, so each is converted to QString to make the two lists
    // comparable.
    QStringList actual;
    for (QLatin1StringView name : N::allNames())
        actual << QString(name);
    EXPECT_EQ(actual, expected);
}

TEST(AppNotifications, RecordingStateAtAStartCarriesTheTrimmedFrontApplication)
{
    // A QImage created by size has uninitialised pixels. The fill gives it defined content, which
    // the image comparisons below depend on.
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // The name has blanks in front and a blank and newline behind, so "Mail" in the map shows that
    // userInfo() trims it. The field cancelled is left at its default.
    const N::RecordingStateChange start{.isRecording = true, .isLocked = false, .badgeAppName = QStringLiteral("  Mail \n"),
                                        .badgeAppIcon = icon};
    const QVariantMap info = start.userInfo();
    EXPECT_EQ(info.value(QStringLiteral("isRecording")), QVariant(true));
    EXPECT_EQ(info.value(QStringLiteral("isLocked")), QVariant(false));
    // The cancelled key is left out when the flag is unset, whereas isLocked is written even when
    // false.
    EXPECT_FALSE(info.contains(QStringLiteral("cancelled")));
    EXPECT_EQ(info.value(QStringLiteral("badgeAppName")), QVariant(QStringLiteral("Mail")));
    EXPECT_EQ(info.value(QStringLiteral("badgeAppIcon")).value<QImage>(), icon);

    // The name comes back trimmed, so a round trip does not restore the padded text held by start.
    const auto read = N::RecordingStateChange::fromUserInfo(info);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isRecording);
    EXPECT_EQ(read->badgeAppName, QStringLiteral("Mail"));
    EXPECT_EQ(read->badgeAppIcon, icon);
}

TEST(AppNotifications, RecordingStateWithoutAFrontApplicationCarriesNoBadge)
{
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // A null name and a name of blanks both count as no application. The icon is then dropped as
    // well, although it is a valid image, so a badge icon never travels without a name here.
    for (const QString& name : {QString(), QStringLiteral("  ")}) {
        const N::RecordingStateChange start{.isRecording = true, .badgeAppName = name, .badgeAppIcon = icon};
        const QVariantMap info = start.userInfo();
        EXPECT_FALSE(info.contains(QStringLiteral("badgeAppName")));
        EXPECT_FALSE(info.contains(QStringLiteral("badgeAppIcon")));
    }
    N::RecordingStateChange cancelled;
    cancelled.cancelled = true;
    EXPECT_EQ(cancelled.userInfo().value(QStringLiteral("cancelled")), QVariant(true));
    // The result is dereferenced without a check, which relies on userInfo() writing both
    // isRecording and isLocked even when they hold their defaults. Without them the reader would
    // refuse the map.
    EXPECT_TRUE(N::RecordingStateChange::fromUserInfo(cancelled.userInfo())->cancelled);
}

TEST(AppNotifications, ReadersTreatMissingOrMistypedValuesAsAbsent)
{
    // isLocked is missing, so the whole change is refused instead of being read with a default.
    EXPECT_FALSE(N::RecordingStateChange::fromUserInfo({{QStringLiteral("isRecording"), true}}));
    // The text "true" is refused although QVariant could convert it to a bool. The readers look at
    // the stored type, and the integer 1 for focused fails in the same way.
    EXPECT_FALSE(N::RecordingStateChange::fromUserInfo(
        {{QStringLiteral("isRecording"), QStringLiteral("true")}, {QStringLiteral("isLocked"), false}}));
    EXPECT_FALSE(N::boolValue({{QStringLiteral("focused"), 1}}, N::Key::focused));
    EXPECT_FALSE(N::floatValue({{QStringLiteral("level"), QStringLiteral("0.5")}}, N::Key::level));
    // Here the key exists but holds an invalid QVariant, which must be treated like a missing key.
    EXPECT_FALSE(N::floatValue({{QStringLiteral("level"), QVariant()}}, N::Key::level));
    // A double is accepted as a level and narrowed to float. 0.25 is exact in binary, so the plain
    // equality is reliable.
    EXPECT_EQ(N::floatValue({{QStringLiteral("level"), 0.25}}, N::Key::level), 0.25f);
    // Zero is a valid level and has to survive the trip through the map.
    EXPECT_EQ(N::audioLevel(N::audioLevelInfo(0.0f)), 0.0f);
    // The writer stores a float, not a double. The metatype is checked because comparing the
    // numbers alone would not show the difference.
    EXPECT_EQ(N::audioLevelInfo(0.5f).value(QStringLiteral("level")).metaType(), QMetaType::fromType<float>());
    EXPECT_FALSE(N::stringValue({{QStringLiteral("text"), 5}}, N::Key::text));
}

TEST(AppNotifications, TranscriptionCompletedForms)
{
    // One form of the result with its exact map. The name is printed with a failure to tell which
    // row broke.
    struct Case {
        const char* name;
        N::TranscriptionCompletion completion;
        QVariantMap info;
        bool isFailure;
    };
    // Optional keys appear only when they say something: the plain failure has no recoverable key,
    // the recoverable one has it set to true, and the reset form carries neither success nor
    // error.
    const Case cases[] = {
        {"success", N::TranscriptionCompletion::succeeded(), {{QStringLiteral("success"), true}}, false},
        {"failure", N::TranscriptionCompletion::failed(QStringLiteral("No speech")),
         {{QStringLiteral("success"), false}, {QStringLiteral("error"), QStringLiteral("No speech")}}, true},
        {"recoverable failure", N::TranscriptionCompletion::failed(QStringLiteral("Offline"), true),
         {{QStringLiteral("success"), false}, {QStringLiteral("error"), QStringLiteral("Offline")},
          {QStringLiteral("recoverable"), true}},
         true},
        {"reset", N::TranscriptionCompletion::resetResult(), {{QStringLiteral("reset"), true}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.completion.userInfo(), c.info) << c.name;
        // Reading starts from the handwritten map rather than from userInfo(), so each direction
        // is checked on its own.
        const auto read = N::TranscriptionCompletion::fromUserInfo(c.info);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(*read, c.completion) << c.name;
        // A reset is not a failure, even though its map holds no success value. Code that treats
        // "not succeeded" as "failed" would get this row wrong.
        EXPECT_EQ(read->isFailure(), c.isFailure) << c.name;
    }
    // A map needs either a success value or a reset that is true. With reset set to false and no
    // success there is no form to choose, so nothing is returned.
    EXPECT_FALSE(N::TranscriptionCompletion::fromUserInfo({}));
    EXPECT_FALSE(N::TranscriptionCompletion::fromUserInfo({{QStringLiteral("reset"), false}}));
}

TEST(AppNotifications, ItemIdsMustBeUuidText)
{
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301"));
    const QVariantMap info = N::showNotesInfo(id);
    // The id goes in as lower case and is written in upper case without braces. Reading ignores
    // the case, as the lower-case map below shows.
    EXPECT_EQ(info.value(QStringLiteral("noteId")), QVariant(QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301")));
    EXPECT_EQ(N::noteId(info), id);
    EXPECT_EQ(N::noteId({{QStringLiteral("noteId"), QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301")}}), id);

    // Without an id the map is empty rather than holding a null or blank noteId, and reading an
    // empty map gives no id.
    EXPECT_TRUE(N::showNotesInfo(std::nullopt).isEmpty());
    EXPECT_FALSE(N::noteId({}));
    EXPECT_FALSE(N::noteId({{QStringLiteral("noteId"), QStringLiteral("note-42")}}));
    // QUuid itself can parse the braced form, but the reader accepts only the bare text form.
    EXPECT_FALSE(N::reminderId({{QStringLiteral("reminderId"), QStringLiteral("{3f2504e0-4f89-41d3-9a0c-0305e82c3301}")}}));
    // A QUuid stored directly in the variant is refused too: the value has to be a string.
    EXPECT_FALSE(N::reminderId({{QStringLiteral("reminderId"), QVariant::fromValue(id)}}));
    EXPECT_EQ(N::reminderId(N::showRemindersInfo(id)), id);
    EXPECT_EQ(N::sessionId(N::showMeetingSessionInfo(id)), id);
}

TEST(AppNotifications, TextInputInjectionLeavesOutAnEmptyPreviousPreview)
{
    // The last field, injectionId, is not given. The exact map below therefore also shows that an
    // absent id adds no key.
    N::PloxenTextInputInjection injection{QStringLiteral("hello"), N::PloxenTextInputTarget::assistantComposer,
                                          PloxenTextInjectionMode::previewUpdate, QString()};
    QVariantMap info = injection.userInfo();
    EXPECT_EQ(info, (QVariantMap{{QStringLiteral("text"), QStringLiteral("hello")},
                                 {QStringLiteral("target"), QStringLiteral("assistantComposer")},
                                 {QStringLiteral("injectionMode"), QStringLiteral("previewUpdate")}}));

    // Once there is earlier preview text the key appears and is read back. The read succeeds
    // without an injectionId, so that field is optional for an injection.
    injection.previousPreviewText = QStringLiteral("hel");
    info = injection.userInfo();
    EXPECT_EQ(info.value(QStringLiteral("previousPreviewText")), QVariant(QStringLiteral("hel")));
    const auto read = N::PloxenTextInputInjection::fromUserInfo(info);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->previousPreviewText, QStringLiteral("hel"));
    EXPECT_EQ(read->injectionMode, PloxenTextInjectionMode::previewUpdate);

    // The mode is matched by exact case here and a wrong one rejects the whole payload.
    // PloxenTextInjectionModes::from() is lenient instead and falls back to append.
    info.insert(QStringLiteral("injectionMode"), QStringLiteral("PreviewUpdate"));
    EXPECT_FALSE(N::PloxenTextInputInjection::fromUserInfo(info));
    // An unknown target is refused even though focused is present and well typed.
    EXPECT_FALSE(N::PloxenTextInputFocusChange::fromUserInfo(
        {{QStringLiteral("focused"), true}, {QStringLiteral("target"), QStringLiteral("terminal")}}));
}

TEST(AppNotifications, TextInputInjectionAndItsReceiptCarryTheSameId)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    N::PloxenTextInputInjection injection{QStringLiteral("hi"), N::PloxenTextInputTarget::noteEditor,
                                          PloxenTextInjectionMode::append, QString(), id};
    // Injection ids are written in lower case, unlike note ids, which are written in upper case.
    EXPECT_EQ(injection.userInfo().value(QStringLiteral("injectionId")), QVariant(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
    EXPECT_EQ(N::PloxenTextInputInjection::fromUserInfo(injection.userInfo())->injectionId, id);

    const N::PloxenTextInputInjectionReceipt receipt{id, true};
    const auto read = N::PloxenTextInputInjectionReceipt::fromUserInfo(receipt.userInfo());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->injectionId, id);
    EXPECT_TRUE(read->accepted);
    // A receipt must name its injection, since without the id it could not be matched to one. Both
    // a missing id and text that is not a UUID are refused, although accepted is valid.
    EXPECT_FALSE(N::PloxenTextInputInjectionReceipt::fromUserInfo({{QStringLiteral("accepted"), true}}));
    EXPECT_FALSE(N::PloxenTextInputInjectionReceipt::fromUserInfo(
        {{QStringLiteral("injectionId"), QStringLiteral("not an id")}, {QStringLiteral("accepted"), true}}));
}

TEST(AppNotifications, SignInIntentCarriesProviderOnlyWhenGiven)
{
    const N::SignInLaunchIntentInfo email{QStringLiteral("signUp"), std::nullopt};
    // Comparing the whole map shows that no provider key is written, not even an empty one, when
    // the provider is absent.
    EXPECT_EQ(email.userInfo(), (QVariantMap{{QStringLiteral("mode"), QStringLiteral("signUp")}}));
    const N::SignInLaunchIntentInfo social{QStringLiteral("social"), QStringLiteral("google")};
    const auto read = N::SignInLaunchIntentInfo::fromUserInfo(social.userInfo());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->provider, QStringLiteral("google"));
    // The provider may be missing but the mode may not, so an empty map gives no intent.
    EXPECT_FALSE(N::SignInLaunchIntentInfo::fromUserInfo({}));
}

TEST(AppNotifications, PostsWithoutSenderAndDeliversOffMainThreadPostsOnTheMainThread)
{
    // A center of its own keeps observers and posts from elsewhere out of this test.
    NotificationCenter center;
    std::atomic<int> delivered = 0;
    std::atomic<bool> onMainThread = false;
    QVariantMap received;
    // The pointer starts as a non-null dummy that is never dereferenced. Finding nullptr later
    // therefore proves that the handler ran and saw a notification without a sender.
    const void* sender = reinterpret_cast<const void*>(1);
    auto token = center.addObserver(QString(N::ploxenTextInputInject), nullptr, [&](const Notification& notification) {
        sender = notification.sender;
        received = notification.userInfo;
        onMainThread = isMainThread();
        // The count goes up last. A waiter that sees 1 can then rely on sender, received and
        // onMainThread having been set, two of which are plain variables.
        ++delivered;
    });
    const QVariantMap info = N::PloxenTextInputInjection{QStringLiteral("hi"), N::PloxenTextInputTarget::noteEditor,
                                                         PloxenTextInjectionMode::append, QString()}
                                 .userInfo();
    std::thread worker([&] { N::post(center, N::ploxenTextInputInject, info); });
    // Joining before waiting also shows that post() does not block until delivery. If it did, the
    // worker would wait for the main thread while the main thread waited here.
    worker.join();
    // Delivery comes after the post returns, so the test has to wait for it. On a timeout ASSERT
    // stops the test before the captured values are compared.
    ASSERT_TRUE(test::waitUntil([&] { return delivered.load() == 1; }));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(received, info);
}
