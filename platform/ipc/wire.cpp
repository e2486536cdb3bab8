/*
 * Turns a request into flat little-endian bytes for another process and back again. Encode builds
 * the fixed header and appends name and data; ParseRequest copies the header out of the received
 * bytes, has ParseHeader check it, and takes the variable parts once they have all arrived. Both
 * directions spell out the same offsets by hand, so a change to one needs the same change in the
 * other.
 */
#include "platform/ipc/wire.h"

#include <cstring>

#include "platform/ipc/message.h"

namespace plat::ipc {

void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(std::string& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t Get32(const unsigned char* p) {
  // Each byte is widened before its shift: an unsigned char promotes to int, where a top byte of
  // 0x80 or more shifted by 24 would not fit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t Get64(const unsigned char* p) {
  return Get32(p) | static_cast<std::uint64_t>(Get32(p + 4)) << 32;
}

std::string Encode(const Request& r) {
  unsigned char h[kHeaderSize];
  auto put = [&h](size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) h[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  put(0, kRequestMagic, 4);
  put(4, r.kind, 4);
  put(8, r.target, 8);
  put(16, r.message, 4);
  put(20, r.wParam, 8);
  put(28, r.lParam, 8);
  put(36, r.timeoutMs, 4);
  put(40, r.name.size(), 4);
  // All ones marks a request without copy data, which keeps it apart from one whose copy data is
  // empty (length 0).
  put(44, r.copyData ? r.data.size() : 0xFFFFFFFFu, 4);
  put(48, r.dwData, 8);
  std::string b;
  b.reserve(kHeaderSize + r.name.size() + r.data.size());
  b.append(reinterpret_cast<const char*>(h), kHeaderSize);
  b += r.name;
  b += r.data;
  return b;
}

bool ParseHeader(const unsigned char (&h)[kHeaderSize], Request* r, std::uint32_t* nameLength,
                 std::uint32_t* dataLength) {
  if (Get32(h) != kRequestMagic) return false;
  r->kind = static_cast<std::uint8_t>(Get32(h + 4));
  r->target = Get64(h + 8);
  r->message = Get32(h + 16);
  r->wParam = Get64(h + 20);
  r->lParam = Get64(h + 28);
  r->timeoutMs = Get32(h + 36);
  *nameLength = Get32(h + 40);
  *dataLength = Get32(h + 44);
  r->dwData = Get64(h + 48);
  if (r->kind != kKindPost && r->kind != kKindSend) return false;
  r->copyData = *dataLength != 0xFFFFFFFFu;
  // The marker has to become 0 before the limits are tested, as it is itself above kMaxData.
  if (!r->copyData) *dataLength = 0;
  if (*nameLength > kMaxName || *dataLength > kMaxData) return false;
  if (r->copyData && (r->kind != kKindSend || r->message != WM_COPYDATA)) return false;
  if (r->timeoutMs > 60000) r->timeoutMs = 60000;
  return true;
}

Parsed ParseRequest(std::string_view bytes, Request* r, size_t* used) {
  if (bytes.size() < kHeaderSize) return Parsed::kIncomplete;
  unsigned char header[kHeaderSize];
  std::memcpy(header, bytes.data(), kHeaderSize);
  std::uint32_t nameLength = 0, dataLength = 0;
  if (!ParseHeader(header, r, &nameLength, &dataLength)) return Parsed::kBad;
  // With both lengths within their limits the sum is at most 56 + 1024 + 1048576 = 1049656, so it
  // cannot overflow.
  const size_t total = kHeaderSize + nameLength + dataLength;
  if (bytes.size() < total) return Parsed::kIncomplete;
  r->name.assign(bytes.substr(kHeaderSize, nameLength));
  r->data.assign(bytes.substr(kHeaderSize + nameLength, dataLength));
  *used = total;
  return Parsed::kComplete;
}

}  // namespace plat::ipc
