// The messages processes send each other over their sockets (not for use outside platform/ipc).
//
// A request: header (magic, kind, 3 spare, target, message, wParam, lParam, timeout, name length,
// data length, dwData; little-endian), then the registered message's name (UTF-8) and the
// WM_COPYDATA bytes. A post's connection may carry any number of posts one after the other; a
// send's carries the one send and its reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat::ipc {

constexpr std::uint32_t kRequestMagic = 0x314D424E;  // "NBM1"
constexpr std::uint32_t kReplyMagic = 0x524D424E;    // "NBMR"
constexpr std::uint8_t kKindPost = 1;
constexpr std::uint8_t kKindSend = 2;
constexpr std::uint32_t kMaxName = 1024;
constexpr std::uint32_t kMaxData = 1u << 20;
constexpr size_t kHeaderSize = 4 + 4 + 8 + 4 + 8 + 8 + 4 + 4 + 4 + 8;
// The target of a broadcast.
constexpr std::uint64_t kBroadcastTarget = 0xFFFF;

struct Request {
  std::uint8_t kind = 0;
  std::uint64_t target = 0;
  UINT message = 0;
  std::uint64_t wParam = 0, lParam = 0;
  std::uint32_t timeoutMs = 0;
  std::string name;
  std::uint64_t dwData = 0;
  std::string data;
  bool copyData = false;
};

void Put32(std::string& b, std::uint32_t v);
void Put64(std::string& b, std::uint64_t v);
std::uint32_t Get32(const unsigned char* p);
std::uint64_t Get64(const unsigned char* p);

std::string Encode(const Request& r);

// What a header says: the request's fields and how many name and data bytes follow. False for a
// header that no request of ours has (bad magic or kind, lengths past the limits).
bool ParseHeader(const unsigned char (&header)[kHeaderSize], Request* r, std::uint32_t* nameLength,
                 std::uint32_t* dataLength);

enum class Parsed { kComplete, kIncomplete, kBad };
// The first request in bytes; *used: how many bytes it took.
Parsed ParseRequest(std::string_view bytes, Request* r, size_t* used);

}  // namespace plat::ipc
