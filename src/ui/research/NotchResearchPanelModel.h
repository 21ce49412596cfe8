#pragma once

// What the research panel under the notch shows and how far it is open. The content is one
// research outcome: up to five result cards, a how-to guide whose steps appear one by one and can
// be ticked, or a factual answer (a market snapshot or a large value, the answer text unless the
// card says it all, a map preview of a place, up to five sources). The body grows out of the
// notch sideways (`stretch`), then down (`reveal`), and shrinks back on closing; both are springs
// on the UI frame clock, and the sequences' waits run on it too, so tests step them in virtual
// time. Every text is the outside world's and the view shows it as plain text. Main thread only.

#include "platform/Scheduler.h"
#include "research/ResearchRecords.h"
#include "ui/research/NotchResearchPanelView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SpringValue;

class NotchResearchPanelModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString topic READ topic NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    // "results", "howTo" or "answer": what the content area shows.
    Q_PROPERTY(QString contentKind READ contentKind NOTIFY contentChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY contentChanged)
    Q_PROPERTY(QString prep READ prep NOTIFY contentChanged)
    Q_PROPERTY(QString caveats READ caveats NOTIFY contentChanged)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged)
    Q_PROPERTY(int visibleStepCount READ visibleStepCount NOTIFY stepsChanged)
    // {title, asOf, rows: [{label, value}]}; empty without a market snapshot.
    Q_PROPERTY(QVariantMap marketSnapshot READ marketSnapshot NOTIFY contentChanged)
    // {label, value, detail}; empty without a large value.
    Q_PROPERTY(QVariantMap primaryValue READ primaryValue NOTIFY contentChanged)
    Q_PROPERTY(bool showsDetails READ showsDetails NOTIFY contentChanged)
    Q_PROPERTY(QString detailsHeading READ detailsHeading NOTIFY contentChanged)
    Q_PROPERTY(QString detailsText READ detailsText NOTIFY contentChanged)
    Q_PROPERTY(QVariantList sources READ sources NOTIFY contentChanged)
    // The map preview card (ResearchMapPreviewCard) of an answer about a place; null otherwise.
    Q_PROPERTY(QObject* mapCard READ mapCard NOTIFY contentChanged)
    Q_PROPERTY(bool hasOpenSearch READ hasOpenSearch NOTIFY contentChanged)
    Q_PROPERTY(bool hasOpenDocument READ hasOpenDocument NOTIFY contentChanged)
    Q_PROPERTY(double panelWidth READ panelWidth NOTIFY contentChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY panelHeightChanged)
    Q_PROPERTY(double deadspaceWidth READ deadspaceWidth NOTIFY contentChanged)
    Q_PROPERTY(double deadspaceHeight READ deadspaceHeight NOTIFY contentChanged)
    // "compact", "stretching", "expanded", "collapsing" or "retracting".
    Q_PROPERTY(QString introPhase READ introPhaseName NOTIFY phaseChanged)
    Q_PROPERTY(QObject* stretch READ stretchObject CONSTANT)
    Q_PROPERTY(QObject* reveal READ revealObject CONSTANT)

public:
    enum class Phase { compact, stretching, expanded, collapsing, retracting };

    struct Actions {
        std::function<void(const QUrl& url)> open;
        std::function<void()> openSearch;    // none: no "Open search in browser"
        std::function<void()> openDocument;  // none: no "Open in Workspace"
        std::function<void()> close;
    };

    struct Content {
        QString topic;
        QList<PaperResult> results;
        ResearchDisplayMode displayMode = ResearchDisplayMode::resultsList;
        std::optional<HowToGuide> howToGuide;
        std::optional<FactualAnswer> factualAnswer;
        QObject* mapCard = nullptr;
        double panelHeight = 560;
        double deadspaceWidth = 300;
        double deadspaceHeight = 38;
    };

    explicit NotchResearchPanelModel(Scheduler& scheduler, QObject* parent = nullptr);
    ~NotchResearchPanelModel() override;

    // New content in place; the phase and progress stay. A how-to guide's steps start hidden and
    // appear at 0.1 s + 0.09 s per step.
    void setContent(Content content, Actions actions);
    // The body from the notch's size outwards and down.
    void runOpeningSequence();
    // Back into the notch: collapses, then narrows after 0.15 s, compact 0.09 s later. Only while
    // stretching or expanded.
    void runClosingSequence();

    Phase introPhase() const { return phase_; }
    QString introPhaseName() const;
    double shellStretchProgress() const;
    double revealProgress() const;
    SpringValue& stretchSpring() const { return *stretch_; }
    SpringValue& revealSpring() const { return *reveal_; }

    QString topic() const { return content_.topic; }
    QString title() const;
    QString contentKind() const;
    QVariantList results() const;
    QString prep() const;
    QString caveats() const;
    QVariantList steps() const;
    int visibleStepCount() const { return visibleStepCount_; }
    QVariantMap marketSnapshot() const;
    QVariantMap primaryValue() const;
    bool showsDetails() const;
    QString detailsHeading() const;
    QString detailsText() const;
    QVariantList sources() const;
    QObject* mapCard() const { return mapCard_; }
    bool hasOpenSearch() const { return static_cast<bool>(actions_.openSearch); }
    bool hasOpenDocument() const { return static_cast<bool>(actions_.openDocument); }
    double panelWidth() const;
    double panelHeight() const { return content_.panelHeight; }
    double deadspaceWidth() const { return content_.deadspaceWidth; }
    double deadspaceHeight() const { return content_.deadspaceHeight; }

    // The panel's height once the view has measured its body (see reportBodyHeight).
    void setPanelHeight(double height);
    // The view's measure of its body (header and content, below the notch) at full size.
    Q_INVOKABLE void reportBodyHeight(double height);
    double reportedBodyHeight() const { return reportedBodyHeight_; }

    Q_INVOKABLE void toggleStep(int index);
    Q_INVOKABLE void open(const QString& url);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void openDocument();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void contentChanged();
    void stepsChanged();
    void phaseChanged();
    void panelHeightChanged();
    void bodyHeightReported();

private:
    struct Answer {
        std::optional<NotchResearchPanelView::MarketSnapshot> market;
        std::optional<NotchResearchPanelView::PrimaryValueSnapshot> primary;
        bool suppressDetails = false;
    };

    void setPhase(Phase phase);
    void jump(SpringValue& spring, double to);
    void prepareStepsAnimation();
    QObject* stretchObject() const;
    QObject* revealObject() const;
    QVariantList sourceCards(const QList<PaperResult>& results) const;

    Scheduler& scheduler_;
    Content content_;
    Actions actions_;
    Answer answer_;
    QPointer<QObject> mapCard_;
    QList<HowToStep> mutableSteps_;
    int visibleStepCount_ = 0;
    double reportedBodyHeight_ = 0;
    Phase phase_ = Phase::compact;
    std::unique_ptr<SpringValue> stretch_;
    std::unique_ptr<SpringValue> reveal_;
    TimerHandle sequence_;
    quint64 stepsGeneration_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace ploxen
