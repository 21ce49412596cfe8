// The chat composer over its input text: a checklist drafted in the text and edited in its card
// (typed text kept as typed, rows kept while the user types into one), the template tags, an
// outside change applied in place to the text field, and paste of text, images and nothing else.

#include "ui/assistant/AssistantComposerModel.h"

#include "platform/Clipboard.h"
#include "platform/Scheduler.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

struct AssistantComposerModelFixture : ::testing::Test {
    QString input;
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    InMemoryClipboard clipboard{&scheduler};
    QTemporaryDir screenshots;
    std::unique_ptr<AssistantComposerModel> composer;
    QQmlEngine engine;

    AssistantComposerModelFixture()
    {
        AssistantComposerModel::Services services{[this] { return input; },
                                                  [this](const QString& text) {
                                                      if (input == text)
                                                          return;
                                                      input = text;
                                                      composer->inputChanged();
                                                  },
                                                  &clipboard};
        services.now = [] { return QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07"), Qt::ISODate); };
        services.screenshotFolder = screenshots.path();
        composer = std::make_unique<AssistantComposerModel>(std::move(services));
    }

    // A plain text item as the composer's field is one.
    std::unique_ptr<QObject> textItem(const QString& text)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit { width: 400 }", QUrl());
        std::unique_ptr<QObject> item(component.create());
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (item)
            item->setProperty("text", text);
        return item;
    }

    static QStringList rowTexts(const AssistantComposerModel& model)
    {
        QStringList texts;
        for (const QVariant& row : model.checklistRows())
            texts << row.toMap().value(QStringLiteral("text")).toString();
        return texts;
    }
};

TEST_F(AssistantComposerModelFixture, AChecklistIsDraftedInTheTextAndEditedInItsCard)
{
    composer->applyTemplate(QStringLiteral("checklist"));
    EXPECT_EQ(input, QStringLiteral("checklist:\n- [ ] \n- [ ] \n- [ ] "));
    EXPECT_TRUE(composer->isChecklistDrafting());
    EXPECT_EQ(composer->checklistRows().size(), 3);
    EXPECT_EQ(composer->fieldText(), QString());
    EXPECT_EQ(composer->placeholder(), QStringLiteral("Add a title or note for this checklist..."));

    // The title is typed as the user types it (a space included); the input drops the header and
    // keeps the lines trimmed.
    composer->writeField(QStringLiteral("Shopping "));
    EXPECT_EQ(composer->fieldText(), QStringLiteral("Shopping "));
    EXPECT_EQ(input, QStringLiteral("Shopping\n- [ ] \n- [ ] \n- [ ] "));

    // Typing into a row keeps the card's rows (and so the row's focus).
    int rowsRenewed = 0;
    QObject::connect(composer.get(), &AssistantComposerModel::checklistRowsChanged, [&rowsRenewed] { ++rowsRenewed; });
    composer->editChecklistRow(0, QStringLiteral("m"));
    composer->editChecklistRow(0, QStringLiteral("milk"));
    composer->editChecklistRow(7, QStringLiteral("no such row"));
    EXPECT_EQ(rowsRenewed, 0);
    EXPECT_EQ(input, QStringLiteral("Shopping\n- [ ] milk\n- [ ] \n- [ ] "));

    composer->appendChecklistRow();
    EXPECT_EQ(rowTexts(*composer), (QStringList{QStringLiteral("milk"), QString(), QString(), QString()}));

    // Marking every item done ends the draft: the field shows the whole text.
    for (int i = 0; i < 4; ++i)
        composer->toggleChecklistRow(i);
    EXPECT_FALSE(composer->isChecklistDrafting());
    EXPECT_TRUE(composer->checklistRows().isEmpty());
    EXPECT_EQ(composer->fieldText(), QStringLiteral("Shopping\n- [x] milk\n- [x] \n- [x] \n- [x] "));
}

TEST_F(AssistantComposerModelFixture, ItemLinesTypedOrPastedIntoTheFieldMoveIntoTheCard)
{
    composer->writeField(QStringLiteral("Trip\n- [ ] passport\n- [x] tickets"));
    EXPECT_TRUE(composer->isChecklistDrafting());
    EXPECT_EQ(rowTexts(*composer), (QStringList{QStringLiteral("passport"), QStringLiteral("tickets")}));
    EXPECT_EQ(composer->fieldText(), QStringLiteral("Trip"));

    composer->closeChecklist();
    EXPECT_EQ(input, QStringLiteral("Trip"));
    EXPECT_FALSE(composer->isChecklistDrafting());
    EXPECT_EQ(composer->fieldText(), QStringLiteral("Trip"));
}

TEST_F(AssistantComposerModelFixture, TheTagsNameTheTemplatesTheTextHolds)
{
    const auto tags = [this] {
        QStringList out;
        for (const QVariant& tag : composer->templateTokens())
            out << tag.toMap().value(QStringLiteral("title")).toString();
        return out;
    };
    composer->applyTemplate(QStringLiteral("addTask"));
    EXPECT_EQ(input, QStringLiteral("create a note TODO: "));
    EXPECT_EQ(tags(), QStringList{QStringLiteral("Add Task")});
    composer->applyTemplate(QStringLiteral("createReminder"));
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("Add Task"), QStringLiteral("Reminder")}));
    composer->writeField(QStringLiteral("just a question"));
    EXPECT_EQ(tags(), QStringList());
    EXPECT_EQ(composer->placeholder(), QStringLiteral("Ask Ploxen anything about your notes, dictations, meetings, or research…"));
    composer->applyTemplate(QStringLiteral("noSuchAction"));
    EXPECT_EQ(input, QStringLiteral("just a question"));
}

TEST_F(AssistantComposerModelFixture, AnOutsideChangeIsOneEditOfTheFieldThatKeepsUndoAndTheCaret)
{
    composer->writeField(QStringLiteral("call mom"));
    const std::unique_ptr<QObject> field = textItem(QStringLiteral("call mom"));
    ASSERT_TRUE(field);
    field->setProperty("cursorPosition", 2);

    composer->applyTemplate(QStringLiteral("createNote"));
    composer->syncField(field.get());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("call mom\nnote: "));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 2);
    // The earlier text was not replaced: the change is undone on its own.
    EXPECT_TRUE(field->property("canUndo").toBool());
    QMetaObject::invokeMethod(field.get(), "undo");
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("call mom"));
}

TEST_F(AssistantComposerModelFixture, PasteTakesPlainTextOrAnImageAndNothingElse)
{
    const std::unique_ptr<QObject> field = textItem(QStringLiteral("see: X!"));
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field.get(), "select", Q_ARG(int, 5), Q_ARG(int, 6));

    const QString longText = QStringLiteral("  line one\n") + QString(5000, QLatin1Char('w'));
    clipboard.setData(QStringLiteral("text/plain"), longText.toUtf8());
    composer->paste(field.get());
    test::processEvents();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("see: ") + longText + QStringLiteral("!"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 5 + longText.size());

    // Blank text beside an image: the image is described, twice in one second under two names.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    clipboard.restore(ClipboardSnapshot{{{QStringLiteral("text/plain"), " \n"}, {QStringLiteral("image/png"), png}}});
    field->setProperty("text", QString());
    composer->paste(field.get());
    composer->paste(field.get());
    test::processEvents();
    const QString folder = QDir(screenshots.path()).filePath(QStringLiteral("Pasted Screenshots/"));
    const QString described = QStringLiteral("Screenshot pasted from clipboard.\nSize: 40x30.\nLocal image file: ");
    EXPECT_EQ(field->property("text").toString(), described + folder + QStringLiteral("Screenshot-2026-03-04_05-06-07.png") + described
                                                      + folder + QStringLiteral("Screenshot-2026-03-04_05-06-07-2.png"));

    // Blank text alone, or a file that is no image: nothing.
    const QPair<QString, QByteArray> nothingToPaste[] = {{QStringLiteral("text/plain"), " \t\n"},
                                                         {QStringLiteral("text/uri-list"), "file:///home/u/notes.txt\r\n"}};
    for (const QPair<QString, QByteArray>& contents : nothingToPaste) {
        field->setProperty("text", QStringLiteral("kept"));
        clipboard.setData(contents.first, contents.second);
        composer->paste(field.get());
        test::processEvents();
        EXPECT_EQ(field->property("text").toString(), QStringLiteral("kept")) << contents.first.toStdString();
    }
}

// Another application slow to give what it copied (a busy machine) still has its text pasted when
// it comes, as any other paste would wait for it.
TEST_F(AssistantComposerModelFixture, APasteWaitsForAnApplicationSlowToGiveItsText)
{
    const std::unique_ptr<QObject> field = textItem(QStringLiteral("see: "));
    ASSERT_TRUE(field);
    field->setProperty("cursorPosition", 5);
    clipboard.copyFromOtherApplication(QStringLiteral("the tide tables"));
    clipboard.setOwnerAnswersAfter(std::chrono::seconds(2));
    composer->paste(field.get());
    scheduler.advance(std::chrono::seconds(1));
    test::processEvents();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("see: "));
    scheduler.advance(std::chrono::seconds(1));
    test::processEvents();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("see: the tide tables"));
}

}  // namespace
}  // namespace ploxen
