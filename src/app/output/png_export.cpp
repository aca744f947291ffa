#include "app/output/png_export.h"

#include <zlib.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/output/drawing_painter.h"

namespace geno::app {
namespace {

// The fastest level: the image is mostly white, which even this level
// squeezes to a few percent (and faster than run-length matching alone,
// which leaves three times the bytes); the seconds matter more than the size.
constexpr int kLevel = 1;
constexpr int kMemLevel = 8;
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

// One band of rows, filtered and compressed as a piece of raw deflate data
// that ends on a byte boundary, so that the pieces of all bands, in order,
// form the image's one deflate stream.
struct Band {
  std::string deflated;
  std::uint32_t adler = 1;
  std::size_t rawSize = 0;
  bool ok = false;
};

constexpr char kFilterNone = 0;
constexpr char kFilterUp = 2;

char* upPixel(QRgb p, QRgb q, char* out) {
  out[0] = static_cast<char>(qRed(p) - qRed(q));
  out[1] = static_cast<char>(qGreen(p) - qGreen(q));
  out[2] = static_cast<char>(qBlue(p) - qBlue(q));
  return out + 3;
}

// A row as PNG's "up" filter writes it: each byte less the byte above it.
// Most of a genogram's rows repeat the row above (white, or crossed by the
// same vertical lines), so most bytes become zeros, which deflate runs through
// fast and small: a row of the image is longer than deflate's window, so it
// cannot find the row above by itself. Without a row above (a band's first
// row, since the band above is painted apart) the row is written as it is.
void filterRow(const QRgb* line, const QRgb* above, int width, char* out) {
  if (!above) {
    *out++ = kFilterNone;
    for (int x = 0; x < width; ++x) {
      *out++ = static_cast<char>(qRed(line[x]));
      *out++ = static_cast<char>(qGreen(line[x]));
      *out++ = static_cast<char>(qBlue(line[x]));
    }
    return;
  }
  *out++ = kFilterUp;
  // Stretches that repeat the row above are compared and zeroed a few
  // pixels at a time.
  constexpr int kStep = 8;
  int x = 0;
  for (; x + kStep <= width; x += kStep) {
    if (std::memcmp(line + x, above + x, kStep * sizeof(QRgb)) == 0) {
      std::memset(out, 0, 3 * kStep);
      out += 3 * kStep;
      continue;
    }
    for (int k = x; k < x + kStep; ++k) out = upPixel(line[k], above[k], out);
  }
  for (; x < width; ++x) out = upPixel(line[x], above[x], out);
}

// Adler-32 (zlib's checksum) of `count` zeros after the bytes summed in
// `adler`: a zero leaves the first sum as it is and adds it to the second.
std::uint32_t adlerOfZeros(std::uint32_t adler, std::size_t count) {
  constexpr std::uint64_t kBase = 65521;
  const std::uint64_t a = adler & 0xffff;
  const std::uint64_t b = ((adler >> 16) + (count % kBase) * a) % kBase;
  return static_cast<std::uint32_t>(b << 16 | a);
}

// Adler-32 of the bytes, with runs of zeros (most of a filtered row) summed
// in one step.
std::uint32_t adlerSkippingZeros(std::uint32_t adler, const char* data, std::size_t size) {
  constexpr std::size_t kBlock = 64;
  const auto sum = [&](std::size_t from, std::size_t to) {
    if (to > from)
      adler = static_cast<std::uint32_t>(
          adler32(adler, reinterpret_cast<const Bytef*>(data + from), static_cast<uInt>(to - from)));
  };
  std::size_t pending = 0;  // the start of the bytes not yet summed
  std::size_t zeroFrom = 0;
  std::size_t i = 0;
  bool inZeros = false;
  for (; i + kBlock <= size; i += kBlock) {
    std::uint64_t any = 0;
    for (std::size_t k = 0; k < kBlock; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + i + k, 8);
      any |= word;
    }
    if (any == 0 && !inZeros) {
      sum(pending, i);
      zeroFrom = i;
      inZeros = true;
    } else if (any != 0 && inZeros) {
      adler = adlerOfZeros(adler, i - zeroFrom);
      pending = i;
      inZeros = false;
    }
  }
  if (inZeros) {
    adler = adlerOfZeros(adler, i - zeroFrom);
    pending = i;
  }
  sum(pending, size);
  return adler;
}

// Feeds deflate the input it holds, and with Z_SYNC_FLUSH or Z_FINISH ends
// the piece, making room in `out` as it fills. False on a zlib error.
bool pump(z_stream& z, int flush, std::string& out) {
  for (;;) {
    if (z.avail_out == 0) {
      const std::size_t used = out.size();
      out.resize(2 * used + 4096);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z.avail_out = static_cast<uInt>(out.size() - used);
    }
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_END) return flush == Z_FINISH;
    if (result != Z_OK && result != Z_BUF_ERROR) return false;
    if (flush != Z_FINISH && z.avail_in == 0 && z.avail_out > 0) return true;
  }
}

// Runs of rows that repeat the row above (three in five, in a large
// genogram) filter to nothing but zeros. Rather than have deflate run through
// each again, such a run is written as ready-made pieces: 1, 2, 4, ... 64 of
// those rows deflated once, standing alone (no reference to earlier bytes)
// and ending on a byte boundary, so that they can go anywhere in the stream.
class RepeatedRows {
 public:
  explicit RepeatedRows(int width) : rowSize_(1 + 3 * static_cast<std::size_t>(width)) {}

  std::size_t rowSize() const { return rowSize_; }

  // Appends `count` repeated rows, deflated, to `out`. False on a zlib error.
  bool append(int count, std::string& out) {
    for (; count >= kLargestPiece; count -= kLargestPiece) {
      if (!appendPiece(kLargestPower, out)) return false;
    }
    for (int power = 0; count > 0; ++power, count >>= 1) {
      if ((count & 1) && !appendPiece(power, out)) return false;
    }
    return true;
  }

  // Adler-32 after `count` repeated rows.
  std::uint32_t adler(std::uint32_t adler, int count) const {
    for (int k = 0; k < count; ++k) {
      adler = static_cast<std::uint32_t>(adler32(adler, reinterpret_cast<const Bytef*>(&kFilterUp), 1));
      adler = adlerOfZeros(adler, rowSize_ - 1);
    }
    return adler;
  }

 private:
  static constexpr int kLargestPower = 6;
  static constexpr int kLargestPiece = 1 << kLargestPower;

  bool appendPiece(int power, std::string& out) {
    std::string& piece = pieces_[static_cast<std::size_t>(power)];
    if (piece.empty() && !make(std::size_t{1} << power, piece)) return false;
    out += piece;
    return true;
  }

  bool make(std::size_t rows, std::string& piece) const {
    std::string raw(rows * rowSize_, '\0');
    for (std::size_t y = 0; y < rows; ++y) raw[y * rowSize_] = kFilterUp;
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, kMemLevel, kStrategy) != Z_OK) return false;
    piece.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    const bool ok = pump(z, Z_SYNC_FLUSH, piece);
    piece.resize(piece.size() - z.avail_out);
    deflateEnd(&z);
    if (!ok) piece.clear();
    return ok;
  }

  std::size_t rowSize_;
  std::array<std::string, kLargestPower + 1> pieces_;  // by the power of two of their rows
};

// Buffers a worker keeps from band to band.
struct Scratch {
  explicit Scratch(int width) : repeated(width) {}
  std::string row;
  std::string deflated;
  RepeatedRows repeated;
};

// The rows of a band: painted, or, where nothing leaves ink, one white row
// standing for all of them.
struct BandRows {
  const QImage* painted = nullptr;
  const QRgb* white = nullptr;
  const QRgb* operator()(int y) const {
    return painted ? reinterpret_cast<const QRgb*>(painted->constScanLine(y)) : white;
  }
};

// The band's rows are filtered and fed to deflate one at a time, so that each
// stays in the processor's cache from its filtering to its compression; runs
// of rows that repeat the row above are put in ready-made.
Band compressBand(const BandRows& pixels, int width, int rows, bool last, Scratch& scratch) {
  Band band;
  std::string& row = scratch.row;
  row.resize(scratch.repeated.rowSize());
  band.rawSize = static_cast<std::size_t>(rows) * row.size();

  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, kMemLevel, kStrategy) != Z_OK) return band;
  std::string& out = scratch.deflated;
  out.resize(std::max(out.size(), deflateBound(&z, static_cast<uLong>(band.rawSize)) + 16));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  bool fed = false;  // deflate holds rows since it last ended a piece
  int repeats = 0;   // repeated rows waiting
  // Ends deflate's piece, puts in the waiting repeated rows, and starts
  // deflate afresh (the rows put in are not in its window).
  const auto putRepeats = [&] {
    if (repeats == 0) return true;
    if (fed && !pump(z, Z_SYNC_FLUSH, out)) return false;
    out.resize(out.size() - z.avail_out);
    if (!scratch.repeated.append(repeats, out)) return false;
    band.adler = scratch.repeated.adler(band.adler, repeats);
    repeats = 0;
    fed = false;
    const std::size_t used = out.size();
    out.resize(std::max(2 * used, used + 65536));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = static_cast<uInt>(out.size() - used);
    return deflateReset(&z) == Z_OK;
  };
  band.ok = true;
  for (int y = 0; y < rows && band.ok; ++y) {
    const QRgb* line = pixels(y);
    const QRgb* above = y > 0 ? pixels(y - 1) : nullptr;
    if (above && (line == above || std::memcmp(line, above, static_cast<std::size_t>(width) * sizeof(QRgb)) == 0)) {
      ++repeats;
      continue;
    }
    band.ok = putRepeats();
    if (!band.ok) break;
    filterRow(line, above, width, row.data());
    band.adler = adlerSkippingZeros(band.adler, row.data(), row.size());
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = static_cast<uInt>(row.size());
    band.ok = pump(z, Z_NO_FLUSH, out);
    fed = true;
  }
  band.ok = band.ok && putRepeats() && pump(z, last ? Z_FINISH : Z_SYNC_FLUSH, out);
  band.deflated.assign(out.data(), out.size() - z.avail_out);
  deflateEnd(&z);
  return band;
}

}  // namespace

ImageScale imageScale(const notation::Drawing& drawing, double wanted) {
  const double width = drawing.width;
  const double height = drawing.height;
  if (!(width > 0 && height > 0 && std::isfinite(width * height) && wanted > 0)) return {};
  const double fit =
      std::min({std::sqrt(kMostImagePixels / (width * height)), kLongestImageSide / width, kLongestImageSide / height});
  if (wanted <= fit) return {wanted, false};
  return {fit, true};
}

std::optional<std::string> pngBytes(const notation::Drawing& drawing, double scale, int bandRows) {
  const QSize size = paintedSize(drawing, scale);
  if (size.isEmpty() || bandRows <= 0 || size.width() > kLongestImageSide || size.height() > kLongestImageSide ||
      static_cast<double>(size.width()) * size.height() > kMostImagePixels + 2.0 * kLongestImageSide) {
    return std::nullopt;
  }
  // Memory running out is a failure like any other: the caller says that the
  // image could not be made, and the program goes on.
  try {
    // A band's filtered rows must fit the sizes zlib counts in.
    bandRows =
        std::min(bandRows, std::max(1, static_cast<int>((1u << 30) / (1 + 3 * static_cast<unsigned>(size.width())))));
    const int bandCount = (size.height() + bandRows - 1) / bandRows;
    const std::vector<ElementBounds> bounds = elementBounds(drawing);
    const std::vector<QRgb> white(static_cast<std::size_t>(size.width()), qRgb(255, 255, 255));

    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    std::atomic<int> nextBand{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
      try {
        QImage pixels(size.width(), bandRows, QImage::Format_RGB32);
        Scratch scratch(size.width());
        if (pixels.isNull()) {
          failed = true;
          return;
        }
        for (int b = nextBand++; b < bandCount && !failed; b = nextBand++) {
          const int first = b * bandRows;
          const int rows = std::min(bandRows, size.height() - first);
          // The rows where nothing leaves ink (most of a spread-out
          // genogram) cost neither painting nor filtering.
          BandRows source{nullptr, white.data()};
          if (rowsHaveInk(drawing, bounds, scale, first, rows)) {
            paintRows(pixels, drawing, bounds, scale, first);
            source.painted = &pixels;
          }
          Band& band = bands[static_cast<std::size_t>(b)];
          band = compressBand(source, size.width(), rows, b == bandCount - 1, scratch);
          if (!band.ok) failed = true;
        }
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    };
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned k = 1; k < workers; ++k) {
      try {
        threads.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer helpers: the bands are shared among those there are
      }
    }
    work();
    for (std::thread& t : threads) t.join();
    if (failed) return std::nullopt;

    std::size_t total = 64;
    for (const Band& band : bands) total += band.deflated.size() + 12;
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(total);
    std::string header;
    putBigEndian(header, static_cast<std::uint32_t>(size.width()));
    putBigEndian(header, static_cast<std::uint32_t>(size.height()));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filtered rows, not interlaced
    putChunk(png, "IHDR", header);

    // The zlib wrapper around the pieces: its header, and the checksum of all
    // the rows combined from the bands' checksums.
    std::uint32_t adler = 1;
    for (std::size_t b = 0; b < bands.size(); ++b) {
      std::string data;
      if (b == 0) data += "\x78\x01";
      data += bands[b].deflated;
      std::string().swap(bands[b].deflated);
      adler =
          static_cast<std::uint32_t>(adler32_combine(adler, bands[b].adler, static_cast<z_off_t>(bands[b].rawSize)));
      if (b + 1 == bands.size()) putBigEndian(data, adler);
      putChunk(png, "IDAT", data);
    }
    putChunk(png, "IEND", {});
    return png;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

bool writePng(const notation::Drawing& drawing, double scale, QIODevice& out, int bandRows) {
  const std::optional<std::string> png = pngBytes(drawing, scale, bandRows);
  return png && out.write(png->data(), static_cast<qint64>(png->size())) == static_cast<qint64>(png->size());
}

}  // namespace geno::app
