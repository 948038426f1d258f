/*
 * Checks assign's address options against the same rules the address page uses, and reads the
 * administrator password from its file. A failure becomes an ArgumentError whose description names
 * the option or the file and says what to give.
 */
#include "cli/AssignArguments.h"

#include "cli/ArgumentError.h"
#include "cli/Text.h"
#include "tasks/AddressPlan.h"

#include <QFile>

namespace lumen::cli {

// firstInvalidField reports the first field that breaks a rule; the switch turns that field into a
// sentence that echoes the value as given. An absent DNS option is handed over as an empty string.
void checkAddresses(const AssignArguments& a) {
    regex::RegExprEngine engine;
    const tasks::AddressRules rules(engine);
    const tasks::BatchAddressFields fields{a.from, a.mask, a.gateway, a.dns1.value_or(QString()),
                                           a.dns2.value_or(QString())};
    switch (tasks::firstInvalidField(rules, fields)) {
    case tasks::AddressField::None:
        return;
    case tasks::AddressField::First:
        throw ArgumentError(tr("--from takes the address the first camera gets, such as 192.168.1.10: a host "
                               "address that is neither the first nor the last of its subnet, not \"%1\".")
                                .arg(a.from));
    case tasks::AddressField::Mask:
        throw ArgumentError(tr("--mask takes a subnet mask such as 255.255.255.0, not \"%1\".").arg(a.mask));
    case tasks::AddressField::Gateway:
        throw ArgumentError(tr("--gateway takes an address in the subnet of --from %1/%2 other than --from "
                               "itself, or 0.0.0.0 for none, not \"%3\".")
                                .arg(a.from, a.mask, a.gateway));
    case tasks::AddressField::DNS1:
        throw ArgumentError(tr("--dns1 takes an address such as 192.168.1.1, not \"%1\".").arg(*a.dns1));
    case tasks::AddressField::DNS2:
        throw ArgumentError(tr("--dns2 takes an address such as 192.168.1.1, not \"%1\".").arg(*a.dns2));
    }
}

// Reads only up to the first newline. It removes one "\n" and then one "\r", so "secret\r\n" gives
// "secret". A file without a newline gives its whole content, and an empty file gives an empty
// password. The bytes are decoded as UTF-8.
QString readPasswordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ArgumentError(
            tr("The password file %1 cannot be read: %2. Give a file whose first line is the password.")
                .arg(path, file.errorString()));
    QByteArray first = file.readLine();
    if (first.endsWith('\n'))
        first.chop(1);
    if (first.endsWith('\r'))
        first.chop(1);
    return QString::fromUtf8(first);
}

} // namespace lumen::cli
