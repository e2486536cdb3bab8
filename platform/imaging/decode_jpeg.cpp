// JPEG through libjpeg-turbo. Its errors leave by longjmp, so the function that sets the jump
// point holds nothing with a destructor: everything it fills lives in the caller's frame.
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
// jerror.h after jpeglib.h: the warning codes.
#include <jerror.h>

#include "platform/imaging/decode_internal.h"

namespace plat::imaging_detail {

namespace {

// Progressive files can ask for any number of scans; real ones use a dozen or so.
constexpr int kMaxScans = 500;
constexpr long kMaxDecoderMemory = 768L * 1024 * 1024;

struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errorManager;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  DecodeResult failure;
  const std::uint8_t* data;
  std::size_t size;
  std::vector<std::uint32_t>* pixels;  // owned by the caller
  std::vector<std::uint8_t>* rowBuffer;
  int width;
  int height;
};

JpegJob* JobOf(j_common_ptr cinfo) {
  // errorManager is the first member the library sees through cinfo->err; the job is found
  // from the decompress struct, which is the job's first member.
  return reinterpret_cast<JpegJob*>(cinfo);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegJob* job = JobOf(cinfo);
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY)
    job->failure = DecodeResult::NoMemory;
  else if (cinfo->err->msg_code == JERR_INPUT_EOF)
    job->failure = DecodeResult::Truncated;
  std::longjmp(job->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
  // A file that ends early is refused, not padded with grey.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    JobOf(cinfo)->failure = DecodeResult::Truncated;
    std::longjmp(JobOf(cinfo)->jump, 1);
  }
}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    JobOf(cinfo)->failure = DecodeResult::Malformed;
    std::longjmp(JobOf(cinfo)->jump, 1);
  }
}

bool GrowRow(std::vector<std::uint8_t>* row, std::size_t bytes) {
  try {
    row->resize(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::uint32_t FromCmyk(const std::uint8_t* p, bool inverted) {
  unsigned c = p[0], m = p[1], y = p[2], k = p[3];
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  // Adobe files store the inks inverted: colour = ink x key / 255.
  const unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Returns false with job->failure set. Only plain data in this frame.
bool RunJob(JpegJob* job) {
  job->cinfo.err = jpeg_std_error(&job->errorManager);
  job->errorManager.error_exit = OnError;
  job->errorManager.emit_message = OnMessage;
  job->failure = DecodeResult::Malformed;
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  // Whole-image buffers (progressive files) beyond this fail instead of exhausting memory.
  job->cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  job->progress.progress_monitor = OnProgress;
  job->cinfo.progress = &job->progress;
  jpeg_mem_src(&job->cinfo, job->data, static_cast<unsigned long>(job->size));
  if (jpeg_read_header(&job->cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  const DecodeResult sized = CheckDimensions(job->cinfo.image_width, job->cinfo.image_height);
  if (sized != DecodeResult::Ok) {
    job->failure = sized;
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  const bool cmyk = job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK;
  job->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&job->cinfo);
  const std::size_t width = job->cinfo.output_width;
  const std::size_t height = job->cinfo.output_height;
  if (width != job->cinfo.image_width || height != job->cinfo.image_height ||
      job->cinfo.output_components != 4 || !TryResize(*job->pixels, width * height) ||
      !GrowRow(job->rowBuffer, width * 4)) {
    job->failure = DecodeResult::NoMemory;
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  const bool inverted = job->cinfo.saw_Adobe_marker;
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    const std::size_t y = job->cinfo.output_scanline;
    std::uint32_t* dest = job->pixels->data() + y * width;
    JSAMPROW row = cmyk ? job->rowBuffer->data() : reinterpret_cast<JSAMPROW>(dest);
    if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) {
      job->failure = DecodeResult::Truncated;
      jpeg_destroy_decompress(&job->cinfo);
      return false;
    }
    if (cmyk)
      for (std::size_t x = 0; x < width; ++x) dest[x] = FromCmyk(job->rowBuffer->data() + x * 4, inverted);
  }
  jpeg_finish_decompress(&job->cinfo);
  job->width = static_cast<int>(width);
  job->height = static_cast<int>(height);
  jpeg_destroy_decompress(&job->cinfo);
  return true;
}

}  // namespace

DecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes, DecodedImage* out) {
  std::vector<std::uint8_t> rowBuffer;
  auto job = std::make_unique<JpegJob>();
  std::memset(job.get(), 0, sizeof(JpegJob));
  job->data = bytes.data();
  job->size = bytes.size();
  job->pixels = &out->argb;
  job->rowBuffer = &rowBuffer;
  if (!RunJob(job.get())) {
    out->argb.clear();
    return job->failure;
  }
  out->width = job->width;
  out->height = job->height;
  out->format = ImageFormat::Jpeg;
  out->hasAlpha = false;
  return DecodeResult::Ok;
}

}  // namespace plat::imaging_detail
