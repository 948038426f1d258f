#pragma once
// A LAN test bed for one scenario (tests/lan/testbed): a throwaway network of namespaces with the
// scenario's segment served by camsim on a wire. The constructor builds it and moves the calling
// thread into its workstation namespace, so sockets the thread opens afterwards are on that network;
// the destructor moves the thread back and removes the bed, also after a failed build. Needs root.

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace lumen::scenarios {

class LanTestBed {
public:
    // Throws std::runtime_error saying why the bed cannot be built.
    LanTestBed(const QString& script, const nlohmann::json& segment);
    ~LanTestBed();
    LanTestBed(const LanTestBed&) = delete;
    LanTestBed& operator=(const LanTestBed&) = delete;

    QString interfaceName() const { return env_.value(QStringLiteral("INTERFACE_0")); } // the workstation's
    QString controlSocket() const { return env_.value(QStringLiteral("CONTROL_0")); } // the segment's camsim

private:
    // Runs `testbed down` when destroyed, once `up` was tried.
    struct Teardown {
        QString script, dir;
        ~Teardown();
    };

    void readEnvironment();
    void enterWorkstation();

    QTemporaryDir dir_;
    Teardown teardown_;
    QMap<QString, QString> env_;
    int originalNamespace_ = -1; // the thread's own, while it is in the workstation's
};

} // namespace lumen::scenarios
