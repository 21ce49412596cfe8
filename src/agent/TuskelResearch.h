#pragma once

// The two text rules of "research X and save it to Y": the topic and the folder.

#include <QString>

namespace ploxen::TuskelResearch {

// The words before "and write"/"and save"/… with the research fillers ("research", "papers",
// "about", …) taken out; possibly empty.
QString extractTopic(const QString& command);
// Documents, Downloads or Desktop when the command says so, else a folder it names after
// "to"/"into" that exists in the standard folders, else the Desktop.
QString destinationFolder(const QString& command, const QString& home);

}  // namespace ploxen::TuskelResearch
