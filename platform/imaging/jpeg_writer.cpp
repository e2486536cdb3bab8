// JPEG through libjpeg-turbo. Its errors leave by longjmp, so the function that sets the jump
// point holds nothing with a destructor, and the callbacks that may raise an error finish all C++
// work (the vector's growth, which can throw) before they do.
#include "platform/imaging/jpeg_writer.h"

#include <fcntl.h>
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
// jerror.h after jpeglib.h: the message codes.
#include <jerror.h>

#include "platform/imaging/imaging.h"
#include "platform/sys/device_paths.h"

namespace plat {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

struct EncodeJob {
  jpeg_compress_struct cinfo;  // first: the callbacks find the job from it
  jpeg_error_mgr errorManager;
  jpeg_destination_mgr destination;
  std::jmp_buf jump;
  HRESULT failure;
  const BYTE* argb;
  std::ptrdiff_t stride;
  int quality;
  std::vector<BYTE>* out;  // owned by the caller
  JOCTET chunk[kChunkBytes];
};

EncodeJob* JobOf(j_common_ptr cinfo) { return reinterpret_cast<EncodeJob*>(cinfo); }
EncodeJob* JobOf(j_compress_ptr cinfo) { return reinterpret_cast<EncodeJob*>(cinfo); }

[[noreturn]] void OnError(j_common_ptr cinfo) {
  EncodeJob* job = JobOf(cinfo);
  job->failure = cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? E_OUTOFMEMORY : E_FAIL;
  std::longjmp(job->jump, 1);
}

// Warnings and traces stay out of the program's output.
void OnMessage(j_common_ptr, int) {}

bool Append(std::vector<BYTE>* out, const JOCTET* data, std::size_t count) noexcept {
  try {
    out->insert(out->end(), data, data + count);
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void FailNoMemory(j_compress_ptr cinfo) {
  cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
  cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  std::abort();  // error_exit never returns
}

void InitDestination(j_compress_ptr cinfo) {
  EncodeJob* job = JobOf(cinfo);
  job->destination.next_output_byte = job->chunk;
  job->destination.free_in_buffer = kChunkBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  // The whole chunk, whatever free_in_buffer says: the library's contract.
  EncodeJob* job = JobOf(cinfo);
  if (!Append(job->out, job->chunk, kChunkBytes)) FailNoMemory(cinfo);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  EncodeJob* job = JobOf(cinfo);
  if (!Append(job->out, job->chunk, kChunkBytes - job->destination.free_in_buffer)) FailNoMemory(cinfo);
}

// Returns false with job->failure set. Only plain data in this frame.
bool RunJob(EncodeJob* job, JDIMENSION width, JDIMENSION height) {
  job->cinfo.err = jpeg_std_error(&job->errorManager);
  job->errorManager.error_exit = OnError;
  job->errorManager.emit_message = OnMessage;
  job->failure = E_FAIL;
  if (setjmp(job->jump)) {
    jpeg_destroy_compress(&job->cinfo);
    return false;
  }
  jpeg_create_compress(&job->cinfo);
  job->destination.init_destination = InitDestination;
  job->destination.empty_output_buffer = EmptyOutputBuffer;
  job->destination.term_destination = TermDestination;
  job->cinfo.dest = &job->destination;
  job->cinfo.image_width = width;
  job->cinfo.image_height = height;
  job->cinfo.input_components = 4;
  job->cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&job->cinfo);
  jpeg_set_quality(&job->cinfo, job->quality, TRUE);
  job->cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&job->cinfo, TRUE);
  while (job->cinfo.next_scanline < job->cinfo.image_height) {
    // The library only reads the rows; its signature is not const.
    JSAMPROW row =
        const_cast<JSAMPROW>(job->argb + static_cast<std::ptrdiff_t>(job->cinfo.next_scanline) * job->stride);
    jpeg_write_scanlines(&job->cinfo, &row, 1);
  }
  jpeg_finish_compress(&job->cinfo);
  jpeg_destroy_compress(&job->cinfo);
  return true;
}

HRESULT FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
      return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENOSPC:
    case EDQUOT:
      return STG_E_MEDIUMFULL;
    default:
      return HRESULT_FROM_WIN32(ERROR_CANTWRITE);
  }
}

// Unique per process and call, so that two writers of one name never share a temporary file.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = path;
  temp += "." + std::to_string(static_cast<long>(getpid())) + "-" + std::to_string(counter.fetch_add(1)) +
          ".part";
  return temp;
}

HRESULT WriteAll(int fd, const std::vector<BYTE>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return S_OK;
}

}  // namespace

HRESULT EncodeJpeg(const BYTE* argb, int width, int height, int stride, int quality, std::vector<BYTE>* out) {
  if (out == nullptr) return E_POINTER;
  out->clear();
  if (argb == nullptr || width < 1 || height < 1 || width > kMaxJpegSide || height > kMaxJpegSide ||
      quality < 1 || quality > 100)
    return E_INVALIDARG;
  const std::int64_t rowBytes = static_cast<std::int64_t>(width) * 4;
  const std::int64_t pitch = stride;
  if (pitch < rowBytes && -pitch < rowBytes) return E_INVALIDARG;

  std::unique_ptr<EncodeJob> job(new (std::nothrow) EncodeJob{});
  if (!job) return E_OUTOFMEMORY;
  job->argb = argb;
  job->stride = static_cast<std::ptrdiff_t>(pitch);
  job->quality = quality;
  job->out = out;
  if (!RunJob(job.get(), static_cast<JDIMENSION>(width), static_cast<JDIMENSION>(height))) {
    out->clear();
    return job->failure;
  }
  return S_OK;
}

HRESULT WriteJpegFile(const std::filesystem::path& hostPath, const BYTE* argb, int width, int height,
                      int stride, int quality) {
  if (hostPath.empty() || !hostPath.has_filename()) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  std::vector<BYTE> bytes;
  const HRESULT encoded = EncodeJpeg(argb, width, height, stride, quality, &bytes);
  if (FAILED(encoded)) return encoded;

  std::filesystem::path temp;
  try {
    temp = TemporaryName(hostPath);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return FromErrno(errno);
  HRESULT result = WriteAll(fd, bytes);
  if (::close(fd) != 0 && SUCCEEDED(result)) result = FromErrno(errno);
  if (SUCCEEDED(result) && std::rename(temp.c_str(), hostPath.c_str()) != 0) result = FromErrno(errno);
  if (FAILED(result)) ::unlink(temp.c_str());
  return result;
}

HRESULT WriteJpegDeviceFile(LPCWSTR devicePath, const BYTE* argb, int width, int height, int stride,
                            int quality) {
  std::filesystem::path host;
  if (devicePath == nullptr || !ResolveDevicePath(devicePath, &host))
    return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  return WriteJpegFile(host, argb, width, height, stride, quality);
}

}  // namespace plat
