#include "camera/NeighbourTable.h"

#include "camera/Addresses.h"

#include <QFile>
#include <QStringList>

namespace lumen::camera {

bool neighbourAnswered(uint32_t address) {
#ifdef __linux__
    // thread-self, not self: a thread that joined another network namespace reads that one's table.
    QFile table(QStringLiteral("/proc/thread-self/net/arp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    constexpr unsigned Complete = 0x2; // ATF_COM: the host answered with its link-layer address
    const QString wanted = dottedIPv4(address);
    table.readLine(); // the column titles
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
        bool ok = false;
        if (fields.size() >= 4 && fields[0] == wanted && (fields[2].toUInt(&ok, 16) & Complete) && ok)
            return true;
    }
    return false;
#else
    (void)address;
    return false;
#endif
}

} // namespace lumen::camera
