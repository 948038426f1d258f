#include "camera/FirmwareSender.h"

#include "camera/CameraError.h"
#include "camera/Text.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace lumen::camera {

namespace {

constexpr int ConnectMs = 5000;
constexpr int WaitStepMs = 100; // how often a stop is looked for while TCP holds the sender back
// A camera that takes nothing for this long while bytes wait is treated as gone: the next offer
// resumes where it stopped.
constexpr int StallMs = 30000;
constexpr qint64 ChunkSize = 64 * 1024;
constexpr qint64 QueuedMax = 4 * ChunkSize; // bytes kept queued in the socket beyond the kernel's
// The kernel's send buffer: enough to keep a LAN busy, small enough that a stop leaves little in
// flight and the progress shown is near what the camera has.
constexpr int SendBufferBytes = 256 * 1024;

QByteArray preambleOf(const FirmwareTicket& ticket) {
    QByteArray out("LSFT");
    out.append(reinterpret_cast<const char*>(ticket.mac.data()), qsizetype(ticket.mac.size()));
    out.append(reinterpret_cast<const char*>(ticket.token.data()), qsizetype(ticket.token.size()));
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char((ticket.offset >> shift) & 0xFF));
    return out;
}

// Ends the connection with a reset rather than a close: what is still buffered on either side is
// dropped instead of being delivered after a stop, so the camera keeps only what it wrote by then.
void reset(QTcpSocket& socket) {
    const auto fd = socket.socketDescriptor();
    if (fd != -1) {
        linger now{};
        now.l_onoff = 1;
        now.l_linger = 0;
        ::setsockopt(static_cast<decltype(::socket(0, 0, 0))>(fd), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&now), sizeof now);
    }
    socket.abort();
}

// Payload bytes that left the socket's own queue for the kernel (the preamble went first).
std::uint64_t payloadTaken(const QTcpSocket& socket, qint64 queuedPayload) {
    return std::uint64_t(std::max<qint64>(0, queuedPayload - socket.bytesToWrite()));
}

// Waits until the socket has sent enough of what is queued (at most `leftQueued` bytes stay), the
// connection fails, or `progress` asks to stop.
TransferEnd drainTo(QTcpSocket& socket, qint64 leftQueued, qint64 written,
                    const TransferProgressFn& progress) {
    int stalledMs = 0;
    while (socket.bytesToWrite() > leftQueued) {
        const qint64 before = socket.bytesToWrite();
        socket.waitForBytesWritten(WaitStepMs);
        if (socket.state() != QAbstractSocket::ConnectedState)
            return TransferEnd::Dropped;
        if (progress && !progress(payloadTaken(socket, written)))
            return TransferEnd::Stopped;
        stalledMs = socket.bytesToWrite() < before ? 0 : stalledMs + WaitStepMs;
        if (stalledMs >= StallMs)
            return TransferEnd::Dropped;
    }
    return TransferEnd::Sent;
}

// After the last byte the camera closes the connection once its flash took everything.
TransferEnd awaitClose(QTcpSocket& socket, qint64 written, const TransferProgressFn& progress) {
    for (int waitedMs = 0; socket.state() == QAbstractSocket::ConnectedState; waitedMs += WaitStepMs) {
        socket.waitForReadyRead(WaitStepMs);
        if (socket.bytesAvailable() > 0)
            socket.readAll(); // a camera sends nothing; whatever comes is not ours to read
        if (progress && !progress(std::uint64_t(written)))
            return TransferEnd::Stopped;
        if (waitedMs >= StallMs)
            return TransferEnd::Sent; // FirmwareStatus tells whether everything arrived
    }
    return TransferEnd::Sent;
}

} // namespace

TransferEnd sendPayload(const FirmwareTicket& ticket, const QString& imagePath, std::uint64_t payloadStart,
                        std::uint64_t payloadSize, const TransferProgressFn& progress) {
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(payloadStart + ticket.offset)))
        throw CameraError(tr("The image file %1 could not be read (%2). Check that it is still there.")
                              .arg(imagePath, file.errorString()));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(ticket.host), ticket.port);
    if (!socket.waitForConnected(ConnectMs))
        return TransferEnd::Dropped;
    socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SendBufferBytes);
    socket.write(preambleOf(ticket));
    qint64 written = 0; // payload bytes handed to the socket
    const qint64 total = qint64(payloadSize - std::min(payloadSize, ticket.offset));
    while (written < total) {
        const QByteArray chunk = file.read(std::min(ChunkSize, total - written));
        if (chunk.isEmpty())
            throw CameraError(tr("The image file %1 could not be read to its end (%2). Check that it is "
                                 "still there and was not changed.")
                                  .arg(imagePath, file.errorString()));
        socket.write(chunk);
        written += chunk.size();
        if (const TransferEnd end = drainTo(socket, QueuedMax, written, progress); end != TransferEnd::Sent) {
            reset(socket);
            return end;
        }
    }
    TransferEnd end = drainTo(socket, 0, written, progress);
    if (end == TransferEnd::Sent)
        end = awaitClose(socket, written, progress);
    if (end == TransferEnd::Sent)
        socket.abort();
    else
        reset(socket);
    return end;
}

} // namespace lumen::camera
