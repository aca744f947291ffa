#include "app/output/png_export.h"

#include <zlib.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/output/drawing_painter.h"

namespace geno::app {
namespace {

// The fastest level: the image is mostly white, which even this level
// squeezes to a few percent (and faster than run-length matching alone,
// which leaves four times the bytes); the seconds matter more than the size.
constexpr int kLevel = 1;
constexpr int kStrategy = Z_DEFAULT_STRATEGY;

void putBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void putChunk(std::string& out, const char type[4], const std::string& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  putBigEndian(out,
               static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(out.size() - start))));
}

// One band of rows, filtered (filter type 0 on every row) and compressed as
// a piece of raw deflate data that ends on a byte boundary, so that the
// pieces of all bands, in order, form the image's one deflate stream.
struct Band {
  std::string deflated;
  std::uint32_t adler = 1;
  std::size_t rawSize = 0;
  bool ok = false;
};

// Buffers a worker keeps from band to band.
struct Scratch {
  std::string raw;
  std::string deflated;
};

Band compressBand(const QImage& pixels, int rows, bool last, Scratch& scratch) {
  Band band;
  const int width = pixels.width();
  std::string& raw = scratch.raw;
  raw.resize(static_cast<std::size_t>(rows) * (1 + 3 * static_cast<std::size_t>(width)));
  char* out = raw.data();
  for (int y = 0; y < rows; ++y) {
    *out++ = 0;
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      *out++ = static_cast<char>(qRed(line[x]));
      *out++ = static_cast<char>(qGreen(line[x]));
      *out++ = static_cast<char>(qBlue(line[x]));
    }
  }
  band.rawSize = raw.size();
  band.adler = static_cast<std::uint32_t>(
      adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));

  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, kStrategy) != Z_OK) return band;
  scratch.deflated.resize(std::max(scratch.deflated.size(), deflateBound(&z, static_cast<uLong>(raw.size())) + 16));
  z.next_in = reinterpret_cast<Bytef*>(raw.data());
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(scratch.deflated.data());
  z.avail_out = static_cast<uInt>(scratch.deflated.size());
  const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  band.ok = last ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
  band.deflated.assign(scratch.deflated.data(), scratch.deflated.size() - z.avail_out);
  deflateEnd(&z);
  return band;
}

}  // namespace

bool writePng(const notation::Drawing& drawing, double scale, QIODevice& out, int bandRows) {
  const QSize size = paintedSize(drawing, scale);
  if (size.isEmpty() || bandRows <= 0) return false;
  // A band's filtered rows must fit the sizes zlib counts in.
  bandRows =
      std::min(bandRows, std::max(1, static_cast<int>((1u << 30) / (1 + 3 * static_cast<unsigned>(size.width())))));
  const int bandCount = (size.height() + bandRows - 1) / bandRows;
  const std::vector<ElementBounds> bounds = elementBounds(drawing);

  std::vector<Band> bands(static_cast<std::size_t>(bandCount));
  std::atomic<int> nextBand{0};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    QImage pixels(size.width(), bandRows, QImage::Format_RGB32);
    Scratch scratch;
    if (pixels.isNull()) {
      failed = true;
      return;
    }
    for (int b = nextBand++; b < bandCount && !failed; b = nextBand++) {
      const int first = b * bandRows;
      paintRows(pixels, drawing, bounds, scale, first);
      Band& band = bands[static_cast<std::size_t>(b)];
      band = compressBand(pixels, std::min(bandRows, size.height() - first), b == bandCount - 1, scratch);
      if (!band.ok) failed = true;
    }
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned k = 1; k < workers; ++k) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failed) return false;

  std::string head("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putBigEndian(header, static_cast<std::uint32_t>(size.width()));
  putBigEndian(header, static_cast<std::uint32_t>(size.height()));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filtered rows, not interlaced
  putChunk(head, "IHDR", header);
  if (out.write(head.data(), static_cast<qint64>(head.size())) != static_cast<qint64>(head.size())) return false;

  // The zlib wrapper around the pieces: its header, and the checksum of all
  // the rows combined from the bands' checksums.
  std::uint32_t adler = 1;
  for (std::size_t b = 0; b < bands.size(); ++b) {
    std::string data;
    if (b == 0) data += "\x78\x01";
    data += bands[b].deflated;
    adler = static_cast<std::uint32_t>(adler32_combine(adler, bands[b].adler, static_cast<z_off_t>(bands[b].rawSize)));
    if (b + 1 == bands.size()) putBigEndian(data, adler);
    std::string chunk;
    putChunk(chunk, "IDAT", data);
    if (out.write(chunk.data(), static_cast<qint64>(chunk.size())) != static_cast<qint64>(chunk.size())) return false;
    std::string().swap(bands[b].deflated);
  }
  std::string end;
  putChunk(end, "IEND", {});
  return out.write(end.data(), static_cast<qint64>(end.size())) == static_cast<qint64>(end.size());
}

}  // namespace geno::app
