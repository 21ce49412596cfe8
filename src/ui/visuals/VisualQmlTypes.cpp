#include "ui/theme/PloxenQml.h"
#include "ui/visuals/AuroraBorderItem.h"
#include "ui/visuals/SymbolItem.h"
#include "ui/visuals/Waveforms.h"

#include <QQmlEngine>

namespace ploxen::PloxenQml {

void registerVisualTypes()
{
    const char* uri = "Ploxen.Visuals";
    qmlRegisterType<SymbolItem>(uri, 1, 0, "Symbol");
    qmlRegisterType<CompactWaveformItem>(uri, 1, 0, "CompactWaveform");
    qmlRegisterType<MiniWaveformItem>(uri, 1, 0, "MiniWaveform");
    qmlRegisterType<HomePodOrbItem>(uri, 1, 0, "HomePodOrb");
    qmlRegisterType<OrbWaveformBarsItem>(uri, 1, 0, "OrbWaveformBars");
    qmlRegisterType<AuroraBorderItem>(uri, 1, 0, "AuroraBorder");
}

}  // namespace ploxen::PloxenQml
