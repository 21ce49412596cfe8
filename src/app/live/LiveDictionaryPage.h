#pragma once

// The dictionary page of the running application: its model over the signed-in account's
// dictionary, and what the user is shown after a manual save (one confirmation: a success pill
// over the overlay, which stays clear of the page's tabs) or after an edit of dictated text was
// queued as a suggestion.

#include <QString>

#include <functional>

class QObject;

namespace ploxen {

class ManualDictionarySaveOutcome;
class NotificationCenter;
class PersonalDictionaryStore;
struct LearnedCorrection;

namespace LiveDictionaryPage {


inline constexpr double transientInfoSeconds = 3.0;

void showSaveFeedback(const ManualDictionarySaveOutcome& outcome, NotificationCenter& notifications);

inline constexpr double suggestionInfoSeconds = 3.2;
inline constexpr double suggestionBannerSeconds = 4.6;

// A notice pill, and a banner whose "Add" accepts the queued suggestion at once.
void showCorrectionSuggestionFeedback(const LearnedCorrection& pair, NotificationCenter& notifications, PersonalDictionaryStore& store,
                                      const std::function<void(const QString& text, double seconds, const QString& actionTitle,
                                                               std::function<void()> onAction)>& banner);

// A page model owned by `parent`.
QObject* makeModel(PersonalDictionaryStore& store, NotificationCenter& notifications, QObject* parent);

}  // namespace LiveDictionaryPage

}  // namespace ploxen
