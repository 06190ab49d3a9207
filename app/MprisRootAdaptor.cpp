#include "MprisRootAdaptor.h"

#include "AppTitle.h"
#include "MediaKeys.h"

namespace Vexlora {

MprisRootAdaptor::MprisRootAdaptor(MediaKeys& keys) : QDBusAbstractAdaptor(&keys), keys_(keys) {}

QString MprisRootAdaptor::identity() const { return applicationTitle(); }

// The name of the installed .desktop file, without its extension.
QString MprisRootAdaptor::desktopEntry() const { return QStringLiteral("vexlora"); }

void MprisRootAdaptor::Raise() { keys_.raise(); }

void MprisRootAdaptor::Quit() { keys_.quit(); }

}  // namespace Vexlora
