#pragma once

// Checks a transducer model folder before the recognizer library sees it. The library ends the
// whole process on a token table that does not fit the model and aborts inside a decode on a
// wrong feature size, so everything that can be checked from the files is checked here and
// refused with a reason.

#include <QString>

#include <optional>

namespace ploxen {

struct TransducerModelFiles {
    QString encoder;
    QString decoder;
    QString joiner;
    QString tokens;

    // The fixed file names of a model folder.
    static TransducerModelFiles inFolder(const QString& folder);
};

struct TransducerModelFacts {
    int featureDim = 0;
    int tokenCount = 0;
};

namespace TransducerModelCheck {

// The model's facts, or none with the reason in `error`. `expectedFeatureDim` 0 accepts any size
// the model declares; otherwise the declared size must equal it.
std::optional<TransducerModelFacts> check(const TransducerModelFiles& files, int expectedFeatureDim, QString* error);

}  // namespace TransducerModelCheck

}  // namespace ploxen
