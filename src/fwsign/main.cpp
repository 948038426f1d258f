// lumenstride-firmware-sign: makes Ed25519 key pairs and signed firmware images (fwsign/SignTool.h).
#include "fwsign/SignTool.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return lumen::fwsign::runSignTool(QCoreApplication::arguments(), std::cout, std::cerr);
}
