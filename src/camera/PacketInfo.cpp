/*
 * Wraps sendmsg and recvmsg so that a datagram carries one IP_PKTINFO control message. On send it
 * picks the outgoing interface and source address; on receive it reports the interface and
 * destination address. Both calls use MSG_DONTWAIT and pass the raw system result back, leaving
 * errno for the caller to read.
 */
#include "camera/PacketInfo.h"

#include <arpa/inet.h>
#include <cstring>

namespace lumen::camera {

ssize_t sendWithPacketInfo(int fd, std::span<const uint8_t> datagram, const sockaddr_in& to,
                           int interfaceIndex, uint32_t source) {
    iovec part{const_cast<uint8_t*>(datagram.data()), datagram.size()};
    // Aligned and zeroed so that CMSG_FIRSTHDR finds a properly aligned header with room for
    // exactly one in_pktinfo.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = interfaceIndex;
    // Sets the local source address for the send, converted here from host to network order.
    info.ipi_spec_dst.s_addr = htonl(source);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return ::sendmsg(fd, &message, MSG_DONTWAIT);
}

ssize_t receiveWithPacketInfo(int fd, std::span<uint8_t> buffer, sockaddr_in& from,
                              std::optional<PacketArrival>& arrival) {
    iovec part{buffer.data(), buffer.size()};
    // Extra room beyond one in_pktinfo keeps other control messages the socket may deliver from
    // truncating it.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + 64];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // Cleared first, so a failed receive, or one without IP_PKTINFO, never keeps the previous
    // datagram's arrival.
    arrival.reset();
    const ssize_t size = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (size < 0)
        return size;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            // ipi_addr is the header's destination, so a broadcast shows the broadcast address. If
            // several such messages came, the last one wins.
            arrival = PacketArrival{info.ipi_ifindex, ntohl(info.ipi_addr.s_addr)};
        }
    return size;
}

} // namespace lumen::camera
