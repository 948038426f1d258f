#pragma once
// The client's side of a firmware update, as small as a test needs: signed images made in memory with
// a key pair made at test time, the update's requests inside a RawSession, and the TCP transfer with
// its preamble (docs/protocol.md, "Firmware update").

#include "RawSession.h"
#include "RawUdp.h"
#include "firmware/ImageWriter.h"
#include "firmware/Keys.h"
#include "firmware/Signature.h"

#include <memory>
#include <sodium.h>
#include <string>

namespace lumen::simtest {

struct TestImage {
    protocol::wire::Bytes head; // header, manifest, signature
    protocol::wire::Bytes payload;
};

inline TestImage makeImage(const firmware::KeyPair& signer, const QStringList& models, const QString& version,
                           std::uint64_t antiRollback, std::size_t payloadSize) {
    TestImage image;
    image.payload.resize(payloadSize);
    for (std::size_t i = 0; i < payloadSize; ++i)
        image.payload[i] = static_cast<uint8_t>(i * 31 + 7);
    firmware::Manifest manifest;
    manifest.models = models;
    manifest.version = version;
    manifest.antiRollback = antiRollback;
    manifest.payloadSize = payloadSize;
    crypto_hash_sha256(manifest.payloadSha256.data(), image.payload.data(), image.payload.size());
    manifest.signer = signer.publicKey;
    const QByteArray signedBytes = firmware::signedBytesOf(manifest);
    const firmware::Signature signature = firmware::sign(signedBytes, signer.secretKey);
    image.head.assign(signedBytes.begin(), signedBytes.end());
    image.head.insert(image.head.end(), signature.begin(), signature.end());
    return image;
}

// Sends `bytes` on a new TCP connection to the camera's transfer port at `address` after the preamble,
// then closes it; returns once the camera closed its end (or after the bytes, when `waitForClose` is
// false). The number of bytes that went out before the camera closed.
inline std::size_t sendTransfer(uint16_t port, const protocol::wire::Mac& mac,
                                const protocol::wire::Bytes& token, std::uint64_t offset,
                                std::span<const uint8_t> bytes, bool waitForClose = true,
                                const char* address = "127.0.0.1") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &to.sin_addr);
    to.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect to the transfer port");
    }
    protocol::wire::Bytes out = {'L', 'S', 'F', 'T'};
    out.insert(out.end(), mac.begin(), mac.end());
    out.insert(out.end(), token.begin(), token.end());
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(offset >> shift));
    out.insert(out.end(), bytes.begin(), bytes.end());
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the camera closed: a power cut, or a refused preamble
        sent += static_cast<std::size_t>(n);
    }
    if (waitForClose) {
        ::shutdown(fd, SHUT_WR);
        char byte;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) > 0) [[maybe_unused]]
            const auto got = ::recv(fd, &byte, 1, 0);
    }
    ::close(fd);
    return sent;
}

// A session with one camera, logging in again when the camera restarted.
class FirmwareClient {
public:
    // `address`: the camera's own, for a camera on a LAN test bed's wire (the calling thread inside the
    // bed's workstation namespace); the simulator's loopback endpoint otherwise.
    FirmwareClient(uint16_t simPort, const protocol::wire::Mac& mac, const char* address = nullptr)
        : udp_(simPort, address ? "0.0.0.0" : "127.0.0.1", address ? address : "127.0.0.1"), mac_(mac),
          address_(address ? address : "127.0.0.1") {
        login();
    }

    bool login() {
        session_ = std::make_unique<RawSession>(udp_, mac_, "admin", "admin", key_);
        if (session_->ok())
            key_ = session_->key();
        sequence_ = 0;
        return session_->ok();
    }

    // The inner reply to a sealed request; nothing when none came (a silent camera).
    std::optional<protocol::wire::Message> request(protocol::wire::Op op,
                                                   protocol::wire::Message fields = {}) {
        ++sequence_;
        udp_.send(session_->seal(op, std::move(fields), sequence_, 500 + uint32_t(sequence_)));
        while (const auto datagram = udp_.receive(1000))
            if (auto inner = session_->open(*datagram))
                return inner;
        return std::nullopt;
    }
    std::optional<protocol::wire::Message> offer(const TestImage& image) {
        protocol::wire::Message fields;
        fields.set(protocol::wire::Field::FirmwareHead, image.head);
        return request(protocol::wire::Op::FirmwareOffer, fields);
    }
    std::optional<protocol::wire::Message> status() { return request(protocol::wire::Op::FirmwareStatus); }

    // Offers the image and sends what the camera lacks; the offer's reply.
    std::optional<protocol::wire::Message> update(const TestImage& image) {
        auto accepted = offer(image);
        if (!accepted || accepted->has(protocol::wire::Field::ErrorCode) ||
            !accepted->has(protocol::wire::Field::TransferToken))
            return accepted;
        const auto offset = *accepted->u64(protocol::wire::Field::FirmwareOffset);
        sendTransfer(*accepted->u16(protocol::wire::Field::TransferPort), mac_,
                     *accepted->get(protocol::wire::Field::TransferToken), offset,
                     std::span(image.payload).subspan(offset), true, address_.c_str());
        return accepted;
    }

private:
    RawUdp udp_;
    protocol::wire::Mac mac_;
    std::string address_;
    std::unique_ptr<RawSession> session_;
    std::optional<protocol::auth::Key> key_;
    uint64_t sequence_ = 0;
};

} // namespace lumen::simtest
