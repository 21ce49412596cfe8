/*
 * Holds what the research panel's view shows and drives its opening and closing movement.
 * setContent replaces the content and callbacks together, works out the answer cards once and
 * restarts the step reveal; the getters then turn that state into strings, maps and lists. Two
 * springs carry the movement, one for the shell and one for the content in it, while phase_ says
 * which stage is running and sequence_ holds the pending wait between stages. Scheduled work
 * checks a lifetime token before it touches the model, and the view's requests go out through the
 * callbacks.
 */
#include "ui/research/NotchResearchPanelModel.h"

#include "research/ResearchAnswerPresentationFormatter.h"
#include "research/ResearchFeedDates.h"
#include "ui/research/NotchResearchPanelLayout.h"
#include "ui/theme/SpringValue.h"

#include <QLocale>

#include <algorithm>

namespace ploxen {

namespace {

// Matches the five results and five sources that NotchResearchPanelLayout::contentHeight counts at
// most; changing one alone makes the height estimate disagree with the cards.
constexpr int kMaxCards = 5;

// The shape of one movement. The two closing shapes have higher damping fractions than the two
// opening ones, so they swing past their target less.
struct PanelSpring {
    double response;
    double damping;
};
constexpr PanelSpring kOpenSpring{0.62, 0.76};
constexpr PanelSpring kStretchSpring{0.46, 0.78};
constexpr PanelSpring kRetractSpring{0.34, 0.86};
constexpr PanelSpring kCloseSpring{0.5, 0.94};
// Seconds between phases, not the length of a spring's movement. Closing reaches compact after
// 0.15 + 0.09 = 0.24 s, which has to stay within the controller's kCloseDelaySeconds of 0.32 for
// the view to be back in the notch before the fade.
constexpr double kOpenWait = 0.17;
constexpr double kCollapseWait = 0.15;
constexpr double kRetractWait = 0.09;
// Step i appears at 0.1 + i * 0.09 s: the first at 0.1, the third at 0.28, the eighth at 0.73.
constexpr double kFirstStepDelay = 0.1;
constexpr double kStepInterval = 0.09;

void springTo(SpringValue& spring, PanelSpring shape, double to)
{
    // The shape is set before the target, so that the movement towards `to` runs with it from its
    // start.
    spring.setResponse(shape.response);
    spring.setDampingFraction(shape.damping);
    spring.setTo(to);
}

// The tag names where a result came from: an answer worked out on this computer (arithmetic, the
// clock) is no web result, although its record is filed under the web kind.
QString sourceBadge(const PaperResult& result)
{
    if (result.venue == QLatin1String("Local evaluator") || result.venue == QLatin1String("System clock"))
        return QStringLiteral("ON DEVICE");
    return displayName(result.source).toUpper();
}

// No date for a record whose feed gave none.
QString resultDate(const PaperResult& result)
{
    if (!ResearchFeedDates::isKnown(result.publishedAt))
        return {};
    // The pattern fixes the order of the parts, while the month's name follows the default locale;
    // in English it reads like "Mar 5, 2024".
    return QLocale().toString(result.publishedAt.toDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

}  // namespace

// The scheduler is kept by reference and has to outlive the model.
NotchResearchPanelModel::NotchResearchPanelModel(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
    , stretch_(std::make_unique<SpringValue>())
    , reveal_(std::make_unique<SpringValue>())
{
    // The first assignment of a spring jumps: both start at rest in the notch.
    stretch_->setTo(0);
    reveal_->setTo(0);
}

NotchResearchPanelModel::~NotchResearchPanelModel()
{
    // Stops the pending phase step only. Step reveals have no stored handle and rely on the
    // expired token to do nothing.
    sequence_.cancel();
}

void NotchResearchPanelModel::setContent(Content content, Actions actions)
{
    content_ = std::move(content);
    actions_ = std::move(actions);
    mapCard_ = content_.mapCard;
    // Cleared first, so that no card of the previous answer survives into a results list or a
    // guide.
    answer_ = {};
    if (content_.displayMode == ResearchDisplayMode::factualAnswer && content_.factualAnswer) {
        const FactualAnswer& answer = *content_.factualAnswer;
        answer_.market = NotchResearchPanelView::parseMarketSnapshot(answer, content_.topic);
        // A market table takes precedence: the single-value card is looked for only when there is
        // none, so the two never appear together.
        if (!answer_.market)
            answer_.primary = NotchResearchPanelView::parsePrimaryValueSnapshot(answer, content_.topic);
        if (!answer.answer.isEmpty())
            answer_.suppressDetails = NotchResearchPanelView::shouldSuppressDetailsCard(content_.topic, answer_.primary, answer_.market);
    }
    // Makes the next positive height count as new, even when the new content measures exactly as
    // tall as the old.
    reportedBodyHeight_ = 0;
    prepareStepsAnimation();
    Q_EMIT contentChanged();
    Q_EMIT panelHeightChanged();
}

void NotchResearchPanelModel::setPanelHeight(double height)
{
    // The comparison is relative and very fine, so it holds back only equal values and rounding
    // noise; a change of a fraction of a pixel still gets through.
    if (qFuzzyCompare(content_.panelHeight, height))
        return;
    content_.panelHeight = height;
    Q_EMIT panelHeightChanged();
}

void NotchResearchPanelModel::reportBodyHeight(double height)
{
    // Zero and negative heights are dropped, so a view that has no layout yet cannot ask for a
    // fit.
    if (height <= 0 || qFuzzyCompare(reportedBodyHeight_, height))
        return;
    reportedBodyHeight_ = height;
    Q_EMIT bodyHeightReported();
}

void NotchResearchPanelModel::prepareStepsAnimation()
{
    // Raised for every kind of content, so a results list also puts an end to the reveals still
    // waiting from an earlier guide.
    ++stepsGeneration_;
    mutableSteps_.clear();
    visibleStepCount_ = 0;
    if (content_.displayMode == ResearchDisplayMode::howToSteps && content_.howToGuide) {
        // A working copy: ticking a step changes this list and leaves the guide in content_ as it
        // was handed over.
        mutableSteps_ = content_.howToGuide->steps;
        const quint64 generation = stepsGeneration_;
        std::weak_ptr<int> alive = alive_;
        for (int i = 0; i < mutableSteps_.size(); ++i) {
            // A later guide's steps are not revealed by an earlier guide's schedule.
            scheduler_.schedule(secondsToDuration(kFirstStepDelay + i * kStepInterval), [this, alive, generation, i] {
                // The token has to be tested first, since stepsGeneration_ is itself a member and
                // may be read only while the model exists.
                if (alive.expired() || generation != stepsGeneration_)
                    return;
                // The maximum keeps the count from going back if callbacks arrive out of order.
                visibleStepCount_ = std::max(visibleStepCount_, i + 1);
                Q_EMIT stepsChanged();
            });
        }
    }
    Q_EMIT stepsChanged();
}

// Moves a spring to a value without animation by disabling it around the assignment; it is enabled
// again so that the next target is animated.
void NotchResearchPanelModel::jump(SpringValue& spring, double to)
{
    spring.setEnabled(false);
    spring.setTo(to);
    spring.setEnabled(true);
}

// Always starts from the notch, even when it overtakes a close. Cancelling first keeps a waiting
// collapse step from pulling the shell back in; the shell then stretches at once and the content
// follows 0.17 s later.
void NotchResearchPanelModel::runOpeningSequence()
{
    sequence_.cancel();
    setPhase(Phase::stretching);
    jump(*stretch_, 0);
    jump(*reveal_, 0);
    springTo(*stretch_, kStretchSpring, 1);
    std::weak_ptr<int> alive = alive_;
    sequence_ = scheduler_.schedule(secondsToDuration(kOpenWait), [this, alive] {
        if (alive.expired())
            return;
        setPhase(Phase::expanded);
        springTo(*reveal_, kOpenSpring, 1);
    });
}

void NotchResearchPanelModel::runClosingSequence()
{
    // A close that is already running is not started again, and a compact panel has nothing to
    // close.
    if (phase_ != Phase::expanded && phase_ != Phase::stretching)
        return;
    // When the close comes during stretching, this drops the pending expansion, which would
    // otherwise reveal the content in the middle of the collapse.
    sequence_.cancel();
    setPhase(Phase::collapsing);
    // There is no jump here: the content goes back from wherever its spring stands, so a close
    // during the opening does not flash to full size.
    springTo(*reveal_, kCloseSpring, 0);
    std::weak_ptr<int> alive = alive_;
    sequence_ = scheduler_.schedule(secondsToDuration(kCollapseWait), [this, alive] {
        if (alive.expired())
            return;
        setPhase(Phase::retracting);
        springTo(*stretch_, kRetractSpring, 0);
        // Stored in sequence_ again, so that one cancel reaches whichever of the two waits is
        // pending.
        sequence_ = scheduler_.schedule(secondsToDuration(kRetractWait), [this, alive] {
            if (!alive.expired())
                setPhase(Phase::compact);
        });
    });
}

void NotchResearchPanelModel::setPhase(Phase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

QString NotchResearchPanelModel::introPhaseName() const
{
    switch (phase_) {
    case Phase::compact:
        return QStringLiteral("compact");
    case Phase::stretching:
        return QStringLiteral("stretching");
    case Phase::expanded:
        return QStringLiteral("expanded");
    case Phase::collapsing:
        return QStringLiteral("collapsing");
    case Phase::retracting:
        break;
    }
    return QStringLiteral("retracting");
}

double NotchResearchPanelModel::shellStretchProgress() const
{
    return stretch_->value();
}

double NotchResearchPanelModel::revealProgress() const
{
    return reveal_->value();
}

// The model keeps ownership; the pointer is good only as long as the model lives.
QObject* NotchResearchPanelModel::stretchObject() const
{
    return stretch_.get();
}

QObject* NotchResearchPanelModel::revealObject() const
{
    return reveal_.get();
}

QString NotchResearchPanelModel::title() const
{
    return NotchResearchPanelLayout::title(content_.displayMode);
}

// A mode counts only together with its data: answer mode without an answer, or guide mode without
// a guide, gives "results".
QString NotchResearchPanelModel::contentKind() const
{
    if (content_.displayMode == ResearchDisplayMode::factualAnswer && content_.factualAnswer)
        return QStringLiteral("answer");
    if (content_.displayMode == ResearchDisplayMode::howToSteps && content_.howToGuide)
        return QStringLiteral("howTo");
    return QStringLiteral("results");
}

// Builds the cards for both the results list and an answer's sources. The keys are the names the
// view reads, and the url text is what it can pass back to open().
QVariantList NotchResearchPanelModel::sourceCards(const QList<PaperResult>& results) const
{
    QVariantList cards;
    for (const PaperResult& result : results.mid(0, kMaxCards)) {
        cards.append(QVariantMap{{QStringLiteral("id"), result.id},
                                 {QStringLiteral("badge"), sourceBadge(result)},
                                 {QStringLiteral("title"), result.title},
                                 {QStringLiteral("snippet"), result.snippet},
                                 {QStringLiteral("venue"), result.venue},
                                 {QStringLiteral("date"), resultDate(result)},
                                 {QStringLiteral("url"), result.url.toString()}});
    }
    return cards;
}

QVariantList NotchResearchPanelModel::results() const
{
    return sourceCards(content_.results);
}

QString NotchResearchPanelModel::prep() const
{
    return content_.howToGuide ? content_.howToGuide->prep : QString();
}

QString NotchResearchPanelModel::caveats() const
{
    return content_.howToGuide ? content_.howToGuide->caveats : QString();
}

// Lists every step from the start, including those not revealed yet; the reveal changes only
// visibleStepCount_.
QVariantList NotchResearchPanelModel::steps() const
{
    QVariantList out;
    for (const HowToStep& step : mutableSteps_)
        out.append(QVariantMap{{QStringLiteral("text"), step.text}, {QStringLiteral("checked"), step.isChecked}});
    return out;
}

// An index outside the list is ignored. The tick lasts until the next setContent, which copies the
// steps afresh.
void NotchResearchPanelModel::toggleStep(int index)
{
    if (index < 0 || index >= mutableSteps_.size())
        return;
    mutableSteps_[index].isChecked = !mutableSteps_[index].isChecked;
    Q_EMIT stepsChanged();
}

// An empty map means there is no such card. A missing asOf becomes an empty string, so the key is
// present whenever the card is.
QVariantMap NotchResearchPanelModel::marketSnapshot() const
{
    if (!answer_.market)
        return {};
    QVariantList rows;
    for (const auto& row : answer_.market->rows)
        rows.append(QVariantMap{{QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    return QVariantMap{{QStringLiteral("title"), answer_.market->title},
                       {QStringLiteral("asOf"), answer_.market->asOf.value_or(QString())},
                       {QStringLiteral("rows"), rows}};
}

QVariantMap NotchResearchPanelModel::primaryValue() const
{
    if (!answer_.primary)
        return {};
    return QVariantMap{{QStringLiteral("label"), answer_.primary->label},
                       {QStringLiteral("value"), answer_.primary->value},
                       {QStringLiteral("detail"), answer_.primary->detail.value_or(QString())}};
}

bool NotchResearchPanelModel::showsDetails() const
{
    return content_.factualAnswer && !content_.factualAnswer->answer.isEmpty() && !answer_.suppressDetails;
}

// Under a market table the text is an addition to it; otherwise the text is the answer itself.
QString NotchResearchPanelModel::detailsHeading() const
{
    return answer_.market ? QStringLiteral("DETAILS") : QStringLiteral("ANSWER");
}

QString NotchResearchPanelModel::detailsText() const
{
    return content_.factualAnswer ? ResearchAnswerPresentationFormatter::compactPlainText(content_.factualAnswer->answer) : QString();
}

QVariantList NotchResearchPanelModel::sources() const
{
    return content_.factualAnswer ? sourceCards(content_.factualAnswer->sources) : QVariantList();
}

double NotchResearchPanelModel::panelWidth() const
{
    return NotchResearchPanelLayout::fullWidth;
}

void NotchResearchPanelModel::open(const QString& url)
{
    if (actions_.open)
        actions_.open(QUrl(url));
}

void NotchResearchPanelModel::openSearch()
{
    if (actions_.openSearch)
        actions_.openSearch();
}

void NotchResearchPanelModel::openDocument()
{
    if (actions_.openDocument)
        actions_.openDocument();
}

// Only passes the request on; the shrinking itself is started by runClosingSequence.
void NotchResearchPanelModel::close()
{
    if (actions_.close)
        actions_.close();
}

}  // namespace ploxen
