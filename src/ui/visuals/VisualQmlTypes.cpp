#include "ui/theme/PloxenQml.h"
#include "ui/visuals/AuroraBorderItem.h"
#include "ui/visuals/EnergyOrbItem.h"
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
    qmlRegisterType<EnergyOrbItem>(uri, 1, 0, "EnergyOrb");
    qmlRegisterType<CompactParticleOrbItem>(uri, 1, 0, "CompactParticleOrb");
    qmlRegisterType<RecorderOrbItem>(uri, 1, 0, "RecorderOrb");
}

}  // namespace ploxen::PloxenQml
