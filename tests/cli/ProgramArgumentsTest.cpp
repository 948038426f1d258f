// The lumenstride executable's command line, run as a process with no display. Only runs that fail
// before any search, or that search a simulator on loopback, happen in this machine's own network
// namespace; the rest run in a throwaway namespace of their own (unshare), which goes with them.
#include "../camera/SimFixture.h"
#include "ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumen;

namespace {

using clitest::Finished;
using clitest::run;

// This runs in the machine's own network namespace, so it is used only for rows that fail before
// any search or that point --segment at loopback.
Finished lumenstride(const QStringList& arguments) {
    return run(LUMENSTRIDE_PATH, arguments);
}

// lumenstride in a new network namespace: loopback down, and one usable interface lumen0 (a veth
// pair whose other end, lumen1, has no IPv4 address). Nothing it sends can leave the namespace.
const char* const IsolatedNetwork = "ip link add lumen0 type veth peer name lumen1 && "
                                    "ip addr add 10.77.0.1/24 broadcast + dev lumen0 && "
                                    "ip link set lumen0 up && ip link set lumen1 up && exec \"$0\" \"$@\"";

// unshare -r maps the current user to root in a new user namespace, and -n gives it a new network
// namespace; sh -c receives LUMENSTRIDE_PATH as $0 and the arguments as $@, and exec replaces the
// shell, so the exit status and output are the program's own.
Finished isolatedLumenstride(const QStringList& arguments) {
    return run("unshare", QStringList{"-rn", "sh", "-c", IsolatedNetwork, LUMENSTRIDE_PATH} + arguments);
}

// The same script with its exec replaced by true only builds the network; the check fails if
// unshare or ip are refused, fail, or take longer than 10 s.
bool isolationWorks() {
    QProcess probe;
    probe.start("unshare",
                {"-rn", "sh", "-c", QString(IsolatedNetwork).replace("exec \"$0\" \"$@\"", "true")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// A row shared by both tests: one set of arguments, the exit status it must end with, and patterns
// for stderr and stdout.
struct Case {
    const char* why;
    QStringList arguments;
    int exitCode;
    // The patterns are searched for anywhere in the output unless they begin with ^, so some rows
    // check just one fragment of the message.
    const char* err;      // stderr matches this regular expression
    // An empty pattern matches any text, so rows that leave this out do not check stdout at all.
    const char* out = ""; // stdout matches this one
};

void check(const Case& row, const Finished& result) {
    SCOPED_TRACE(std::string(row.why) + ": lumenstride " + row.arguments.join(' ').toStdString());
    EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
    EXPECT_TRUE(QRegularExpression(row.err).match(result.err).hasMatch()) << result.err.toStdString();
    EXPECT_TRUE(QRegularExpression(row.out).match(result.out).hasMatch()) << result.out.toStdString();
}

// Every mistake is an error with the usage, before any search.
const char* const WithUsage =
    "\nUsage: lumenstride \\[--interface NAME\\]\\.\\.\\. \\[--segment HOST:PORT\\]\n"
    "       lumenstride list (.|\n)*\n       lumenstride assign (.|\n)*\nTry lumenstride --help\\.\n$";

} // namespace

TEST(ProgramArguments, MistakesEndTheProgramWithTheUsageAndHelpNeedsNoDisplay) {
    const QString segment = "127.0.0.1:5100"; // nothing is sent: every case fails before a search
    // In the password rows, the negative lookahead fails the match if s3cret appears anywhere
    // after the --password-file FILE hint. In the range row, the first range is a valid /22 and
    // the /15 holds 2^17 = 131,072 addresses, twice a /16. In the IPv6 row, the text is split at
    // its last colon, which leaves the host "::1".
    const Case cases[] = {
        // Words the program does not take.
        {"stray word",
         {"setup", "--segment", segment},
         2,
         "^lumenstride: Unexpected argument \"setup\": the commands are list, assign, update and "
         "firmware\\."},
        {"word after list",
         {"list", "all", "--segment", segment},
         2,
         "^lumenstride: Unexpected argument \"all\""},
        {"unknown option",
         {"list", "--bogus", "--segment", segment},
         2,
         "^lumenstride: Unknown option 'bogus'\\."},
        {"--json without list",
         {"--json", "--segment", segment},
         2,
         "^lumenstride: --json belongs to the list command"},
        // assign: what it needs, checked with the address page's rules before any search.
        {"assign without --from",
         {"assign", "--mask", "255.255.255.0", "--login", "admin", "--password-file", "/dev/null",
          "--segment", segment},
         2,
         "^lumenstride: assign needs --from IP\\."},
        {"assign with a network address",
         {"assign", "--from", "192.168.1.0", "--mask", "255.255.255.0", "--login", "admin", "--password-file",
          "/dev/null", "--segment", segment},
         2,
         "^lumenstride: --from takes the address the first camera gets"},
        {"assign with a gateway in another subnet",
         {"assign", "--from", "192.168.1.10", "--mask", "255.255.255.0", "--gateway", "192.168.2.1",
          "--login", "admin", "--password-file", "/dev/null", "--segment", segment},
         2,
         "^lumenstride: --gateway takes an address in the subnet of --from "
         "192\\.168\\.1\\.10/255\\.255\\.255\\.0"},
        {"assign without a readable password file",
         {"assign", "--from", "192.168.1.10", "--mask", "255.255.255.0", "--login", "admin",
          "--password-file", "/nonexistent/pw", "--segment", segment},
         2,
         "^lumenstride: The password file /nonexistent/pw cannot be read"},
        // A password on the command line shows in the process list and the shell history: refused,
        // naming the file it belongs in, and never repeated.
        {"password on the command line",
         {"assign", "--from", "192.168.1.10", "--mask", "255.255.255.0", "--login", "admin", "--password",
          "s3cret", "--segment", segment},
         2,
         "^lumenstride: --password is not taken: (.|\n)*other users(.|\n)*process list(.|\n)*shell "
         "history(.|\n)*--password-file FILE(?!(.|\n)*s3cret)"},
        {"password on the command line, with =",
         {"assign", "--password=s3cret", "--from", "192.168.1.10", "--segment", segment},
         2,
         "^lumenstride: --password is not taken: (.|\n)*--password-file FILE(?!(.|\n)*s3cret)"},
        {"assign's option without assign",
         {"list", "--from", "192.168.1.10", "--segment", segment},
         2,
         "^lumenstride: --from belongs to the assign command\\."},
        {"a wait of no time",
         {"assign", "--from", "192.168.1.10", "--mask", "255.255.255.0", "--login", "admin",
          "--password-file", "/dev/null", "--wait", "0", "--segment", segment},
         2,
         "^lumenstride: --wait takes a number of seconds from 1 to 3600"},
        // Segments that cannot be used.
        {"no port",
         {"list", "--segment", "127.0.0.1"},
         2,
         "^lumenstride: --segment takes HOST:PORT, for example 127\\.0\\.0\\.1:5100 or localhost:5100, not "
         "\"127\\.0\\.0\\.1\"\\."},
        {"port out of range", {"list", "--segment", "127.0.0.1:65536"}, 2, "--segment takes HOST:PORT"},
        {"no host", {"list", "--segment", ":5100"}, 2, "--segment takes HOST:PORT"},
        {"IPv6 address", {"list", "--segment", "::1:5100"}, 2, "::1 is not an IPv4 address\\."},
        {"two segments",
         {"list", "--segment", segment, "--segment", "127.0.0.1:5101"},
         2,
         "--segment is given more than once"},
        {"interface with a segment",
         {"list", "--interface", "lo", "--segment", segment},
         2,
         "^lumenstride: --interface chooses interfaces on the local network and cannot go with --segment"},
        {"option without its value",
         {"list", "--segment"},
         2,
         "^lumenstride: Missing value after '--segment'\\."},
        // Address ranges: list and assign only, CIDR, at most a /16.
        {"range wider than a /16",
         {"list", "--range", "10.20.0.0/22", "--range", "10.20.0.0/15", "--segment", segment},
         2,
         "^lumenstride: --range: The range 10\\.20\\.0\\.0/15 holds 131,072 addresses, more than a /16"},
        {"range that is no range",
         {"list", "--range", "10.20.0/22", "--segment", segment},
         2,
         "^lumenstride: --range: \"10\\.20\\.0/22\" is not an address range"},
        {"range without list or assign",
         {"--range", "10.20.0.0/22", "--segment", segment},
         2,
         "^lumenstride: --range belongs to the list, assign and update commands"},
        // Watching: list only, its interval within bounds.
        {"--watch without list",
         {"--watch", "--segment", segment},
         2,
         "^lumenstride: --watch belongs to the list command: lumenstride list --watch\\."},
        {"--interval without --watch",
         {"list", "--interval", "30", "--segment", segment},
         2,
         "^lumenstride: --interval belongs to list --watch"},
        {"interval below 5 s",
         {"list", "--watch", "--interval", "4", "--segment", segment},
         2,
         "^lumenstride: --interval takes a number of seconds from 5 to 300, not \"4\"\\."},
        {"interval above 300 s",
         {"list", "--watch", "--interval", "301", "--segment", segment},
         2,
         "--interval takes a number of seconds from 5 to 300, not \"301\""},
        {"interval that is no number",
         {"list", "--watch", "--interval", "5s", "--segment", segment},
         2,
         "--interval takes a number of seconds from 5 to 300, not \"5s\""},
        {"two intervals",
         {"list", "--watch", "--interval", "5", "--interval", "10", "--segment", segment},
         2,
         "^lumenstride: --interval is given more than once; give it once\\."},
        // Help and version print and end, with no display.
        {"help",
         {"--help"},
         0,
         "^$",
         "^Usage: lumenstride \\[--interface NAME\\]\\.\\.\\. \\[--segment HOST:PORT\\]\n"
         "       lumenstride list \\[--interface NAME\\]\\.\\.\\. \\[--range CIDR\\]\\.\\.\\. \\[--json\\] "
         "\\[--watch \\[--interval S\\]\\]\n"
         "                        \\[--segment HOST:PORT\\]\n"
         "(.|\n)*  list  Search once(.|\n)*keys mac, ip, mask, gateway, model, assigned, interface"
         "(.|\n)*--watch keeps searching(.|\n)*\"changed MAC FIELD OLD -> NEW\""
         "(.|\n)*--segment <HOST:PORT>(.|\n)*--interface <NAME>(.|\n)*--json(.|\n)*--range <CIDR>"
         "(.|\n)*--watch(.|\n)*--interval <S>"},
        {"version", {"--version"}, 0, "^$", "^\\d+\\.\\d+\\.\\d+\n$"},
    };
    // Every row runs in the machine's own namespace, which works because each one either fails
    // before the search or only prints help or version.
    for (const Case& row : cases) {
        const Finished result = lumenstride(row.arguments);
        check(row, result);
        // Only failures must end with the full usage; help and version exit with 0 and print to
        // stdout instead.
        if (row.exitCode != 0) {
            EXPECT_TRUE(QRegularExpression(WithUsage).match(result.err).hasMatch()) << row.why;
        }
    }
}

TEST(ProgramArguments, LocalNetworkArgumentsAreCheckedInAnIsolatedNamespace) {
    // Without working user and network namespaces these rows cannot run cut off from the network,
    // so the test is skipped rather than run unisolated.
    if (!isolationWorks())
        GTEST_SKIP() << "unshare -rn cannot build a network namespace here";
    // Loopback is down, so the only interface listed as usable is lumen0. The .invalid name never
    // resolves, and from inside the namespace no lookup could leave it in any case. On lumen0
    // nothing answers, so the known-interface row expects an empty JSON array and exit status 0.
    const Case cases[] = {
        {"unknown interface, the usable ones named",
         {"list", "--interface", "eth9", "--interface", "lumen0"},
         2,
         "^lumenstride: This machine has no network interface named eth9\\. Usable interfaces: lumen0\\.\n"},
        {"unknown interface in the windows' form",
         {"--interface", "eth9"},
         2,
         "no network interface named eth9"},
        {"host name that does not resolve",
         {"list", "--segment", "no-such-host.invalid:5100"},
         2,
         "^lumenstride: The host name no-such-host\\.invalid of --segment cannot be resolved \\(.+\\)\\. "
         "Check the "
         "name, or give the address, for example 127\\.0\\.0\\.1:5100\\.\n"},
        // An interface that exists is searched, and finding nothing is no error.
        {"known interface", {"list", "--json", "--interface", "lumen0"}, 0, "^$", "^\\[\\]\n$"},
    };
    // Each row gets a new namespace, which goes away when that process ends.
    for (const Case& row : cases)
        check(row, isolatedLumenstride(row.arguments));
}

// The simulator runs as its own process, so this test also covers resolving the host name given in
// --segment.
TEST(ProgramArguments, ListSearchesASimulatorNamedByHostName) {
    QTemporaryDir dir;
    const QString scenario = dir.filePath("segment.json");
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"cameras": [{"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20"},
                               {"mac": "00:05:5D:0A:0B:0C", "ip": "10.1.2.3", "model": "KRV-612W"}]})");
    file.close();
    QProcess camsim;
    // Port 0 lets the system choose a free port; camsim reports it on its first line of stdout.
    camsim.start(CAMSIM_PATH, {"--scenario", scenario, "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(camsim.waitForReadyRead(5000)) << camsim.readAllStandardError().toStdString();
    // captured(1) is the port number that both runs below put after the host.
    const auto ready = QRegularExpression("^camsim listening on 127\\.0\\.0\\.1:(\\d+)$")
                           .match(QString::fromUtf8(camsim.readLine()).trimmed());
    ASSERT_TRUE(ready.hasMatch());

    const Finished json = lumenstride({"list", "--json", "--segment", "localhost:" + ready.captured(1)});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(nlohmann::json::parse(json.out.toStdString()), nlohmann::json::parse(R"([
      {"mac": "00:05:5D:01:02:03", "ip": "192.168.0.20", "mask": "255.255.255.0", "gateway": "192.168.0.1",
       "model": "KRV-612", "assigned": false, "interface": ""},
      {"mac": "00:05:5D:0A:0B:0C", "ip": "10.1.2.3", "mask": "255.255.255.0", "gateway": "192.168.0.1",
       "model": "KRV-612W", "assigned": true, "interface": ""}
    ])"));

    const Finished table = lumenstride({"list", "--segment", "127.0.0.1:" + ready.captured(1)});
    EXPECT_EQ(table.exitCode, 0) << table.err.toStdString();
    // A header and one row for each of the two cameras give three newlines.
    EXPECT_EQ(table.out.count('\n'), 3) << table.out.toStdString();

    // terminate sends SIGTERM, and the test waits up to 5 s for camsim to end.
    camsim.terminate();
    EXPECT_TRUE(camsim.waitForFinished(5000));
}
