/*
 * Turns unsaved work into the bytes of one recovery copy and back again. The encoder appends each
 * field through a growing byte buffer and ends with a checksum over everything written so far. The
 * parser walks the same fields in the same order through a bounds-checked cursor, and each stage
 * hands back false with a reason in the shared error string, which ends the parse with no result.
 * The two directions share no layout table, so a field added, moved or resized in one must change
 * in the other too.
 */
#include "recovery/recovery_file.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/drives.h"
#ifndef __EMSCRIPTEN__
#include "platform/picture_libraries.h"
#endif

namespace korvidex {
namespace {

constexpr std::array<uint8_t, 8> kMagic = {'K', 'R', 'V', 'R', 'E', 'C', 'O', 0x1A};
// ReadHeader accepts this one value, so raise it with any change of layout; otherwise files of the
// old layout would be read by the new rules.
constexpr uint16_t kVersion = 1;

// The CRC-32 (the reflected 0xEDB88320 polynomial), bit by bit: the web edition's, which has
// no zlib, and the desktop's where zlib cannot be loaded. A copy is checked once when it is
// read.
uint32_t BitwiseChecksum(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the lowest bit is set and zero when it is clear, so the
    // polynomial is applied or left out without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

#ifdef __EMSCRIPTEN__
uint32_t Checksum(std::span<const uint8_t> bytes) { return BitwiseChecksum(bytes); }
#else
// Both routes must give the same value for the same bytes, since a copy written while zlib loads
// may be checked when it does not.
uint32_t Checksum(std::span<const uint8_t> bytes) {
  std::string error;
  const ZlibLibrary* zlib = LoadZlib(error);
  if (zlib == nullptr) return BitwiseChecksum(bytes);
  uLong crc = zlib->crc32(0L, Z_NULL, 0);
  // zlib takes lengths as unsigned int; a copy is far below that, but go in pieces anyway.
  constexpr size_t kPiece = 1 << 30;
  for (size_t done = 0; done < bytes.size(); done += kPiece) {
    const size_t length = std::min(kPiece, bytes.size() - done);
    crc = zlib->crc32(crc, bytes.data() + done, static_cast<uInt>(length));
  }
  return static_cast<uint32_t>(crc);
}
#endif

// Wider numbers are built from two narrower ones, low half first: Long(0x12345678) appends 78 56
// 34 12.
class Writer {
 public:
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void Word(uint16_t value) {
    Byte(static_cast<uint8_t>(value & 0xFF));
    Byte(static_cast<uint8_t>(value >> 8));
  }
  void Long(uint32_t value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
  }
  void Quad(uint64_t value) {
    Long(static_cast<uint32_t>(value & 0xFFFFFFFFu));
    Long(static_cast<uint32_t>(value >> 32));
  }
  void Bytes(std::span<const uint8_t> values) { bytes_.insert(bytes_.end(), values.begin(), values.end()); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads from a byte span, never past its end: a read that does not fit fails and leaves the
// position where it was.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Compares with what is left instead of adding to the position, so a huge count cannot overflow.
  // The subtraction cannot wrap, because the position never passes the end.
  bool Fits(size_t count) const { return count <= bytes_.size() - position_; }
  bool Byte(uint8_t& value) {
    if (!Fits(1)) return false;
    value = bytes_[position_++];
    return true;
  }
  bool Word(uint16_t& value) {
    if (!Fits(2)) return false;
    value = static_cast<uint16_t>(bytes_[position_] | bytes_[position_ + 1] << 8);
    position_ += 2;
    return true;
  }
  bool Long(uint32_t& value) {
    uint16_t low = 0, high = 0;
    // All four bytes are checked before the first Word; otherwise a failure in the second would
    // leave the position two bytes on.
    if (!Fits(4)) return false;
    Word(low);
    Word(high);
    value = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
    return true;
  }
  bool Quad(uint64_t& value) {
    uint32_t low = 0, high = 0;
    if (!Fits(8)) return false;
    Long(low);
    Long(high);
    value = static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32;
    return true;
  }
  // Hands out a view into the caller's buffer, not a copy, so it is valid for as long as that
  // buffer is.
  bool Bytes(size_t count, std::span<const uint8_t>& values) {
    if (!Fits(count)) return false;
    values = bytes_.subspan(position_, count);
    position_ += count;
    return true;
  }
  size_t position() const { return position_; }
  size_t left() const { return bytes_.size() - position_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

bool Refuse(std::string& error, std::string_view why) {
  error = why;
  return false;
}

bool ReadHeader(Reader& reader, RecoveredWork& work, std::string& error) {
  std::span<const uint8_t> magic;
  if (!reader.Bytes(kMagic.size(), magic) || !std::equal(magic.begin(), magic.end(), kMagic.begin())) {
    return Refuse(error, "not a recovery file");
  }
  uint16_t version = 0;
  if (!reader.Word(version)) return Refuse(error, "cut short in its header");
  if (version != kVersion) return Refuse(error, "a recovery file of another version");
  if (!reader.Quad(work.written_at_ms)) return Refuse(error, "cut short in its header");
  return true;
}

// On failure the drawing may be partly filled; the caller drops it.
bool ReadDrawing(Reader& reader, uint32_t taken_places, RecoveredDrawing& drawing, std::string& error) {
  uint8_t place = 0, name_length = 0;
  if (!reader.Byte(place) || !reader.Byte(name_length)) return Refuse(error, "cut short in a drawing");
  if (place >= kDrawingCount) return Refuse(error, "a drawing place out of range");
  // One bit per place already read: after places 0 and 3 the mask is 9, so place 3 gives 9 >> 3 =
  // 1 and is refused, while place 2 gives 2, whose low bit is clear. The range check above has to
  // come first to keep the shift small.
  if ((taken_places >> place & 1u) != 0) return Refuse(error, "a drawing place given twice");
  std::span<const uint8_t> name;
  if (!reader.Bytes(name_length, name)) return Refuse(error, "cut short in a drawing name");
  drawing.drawing = place;
  drawing.name.assign(name.begin(), name.end());
  if (!IsRecoverableName(drawing.name)) return Refuse(error, "a drawing name no file can have");
  std::span<const uint8_t> cells;
  // The file stores no cell count; it comes from the size of the grid, so resizing the grid
  // changes the format.
  if (!reader.Bytes(drawing.cells.cells.size() * 2, cells)) return Refuse(error, "cut short in a drawing's cells");
  for (size_t k = 0; k < drawing.cells.cells.size(); ++k) {
    drawing.cells.cells[k] = static_cast<GlyphCode>(static_cast<uint16_t>(cells[2 * k] | cells[2 * k + 1] << 8));
  }
  return true;
}

bool ReadUserSet(Reader& reader, RecoveredWork& work, std::string& error) {
  uint8_t present = 0;
  if (!reader.Byte(present)) return Refuse(error, "cut short before the user set");
  if (present > 1) return Refuse(error, "a bad user set flag");
  // No user set is a valid outcome: work.user_set stays empty and parsing goes on.
  if (present == 0) return true;
  RecoveredUserSet& set = work.user_set.emplace();
  uint16_t highest = 0;
  std::span<const uint8_t> words;
  if (!reader.Word(highest) || !reader.Bytes(set.glyphs.size() * 2, words)) {
    return Refuse(error, "cut short in the user set");
  }
  // The word carries the signed code's bits, so 0xFFFF comes back as -1.
  set.highest_installed_code = static_cast<int16_t>(highest);
  for (size_t k = 0; k < set.glyphs.size(); ++k) {
    set.glyphs[k] = static_cast<uint16_t>(words[2 * k] | words[2 * k + 1] << 8);
  }
  return true;
}

}  // namespace

// The empty name passes, which lets the encoder's substitute for an unusable name be read back.
bool IsRecoverableName(std::string_view name) {
  return name.size() <= kRecoveredNameMax && std::all_of(name.begin(), name.end(), IsDosNameCharacter);
}

// Places are written as given, without a check for range or duplicates; the caller must keep to
// them, or ParseRecoveryFile will refuse the result.
std::vector<uint8_t> EncodeRecoveryFile(const RecoveredWork& work) {
  Writer writer;
  writer.Bytes(kMagic);
  writer.Word(kVersion);
  writer.Quad(work.written_at_ms);
  writer.Byte(static_cast<uint8_t>(work.drawings.size()));
  for (const RecoveredDrawing& drawing : work.drawings) {
    const std::string_view name = IsRecoverableName(drawing.name) ? std::string_view(drawing.name) : std::string_view{};
    writer.Byte(static_cast<uint8_t>(drawing.drawing));
    writer.Byte(static_cast<uint8_t>(name.size()));
    writer.Bytes(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    for (const GlyphCode cell : drawing.cells.cells) writer.Word(static_cast<uint16_t>(cell));
  }
  writer.Byte(work.user_set ? 1 : 0);
  if (work.user_set) {
    writer.Word(static_cast<uint16_t>(work.user_set->highest_installed_code));
    for (const uint16_t word : work.user_set->glyphs) writer.Word(word);
  }
  // The checksum is worked out before Long appends it, so it covers everything but itself.
  writer.Long(Checksum(writer.bytes()));
  return std::move(writer.bytes());
}

std::optional<RecoveredWork> ParseRecoveryFile(std::span<const uint8_t> bytes, std::string& error) {
  Reader reader(bytes);
  RecoveredWork work;
  if (!ReadHeader(reader, work, error)) return std::nullopt;
  uint8_t count = 0;
  if (!reader.Byte(count)) return Refuse(error, "cut short before the drawings"), std::nullopt;
  if (count > kDrawingCount) return Refuse(error, "more drawings than there are places"), std::nullopt;
  uint32_t taken_places = 0;
  for (int k = 0; k < count; ++k) {
    RecoveredDrawing drawing;
    if (!ReadDrawing(reader, taken_places, drawing, error)) return std::nullopt;
    taken_places |= 1u << drawing.drawing;
    work.drawings.push_back(std::move(drawing));
  }
  if (!ReadUserSet(reader, work, error)) return std::nullopt;
  // Marks the end of the checksummed bytes, and so must be taken before the stored checksum is
  // read.
  const size_t checked = reader.position();
  uint32_t stored = 0;
  if (!reader.Long(stored)) return Refuse(error, "cut short before its checksum"), std::nullopt;
  if (reader.left() != 0) return Refuse(error, "bytes after the end of the copy"), std::nullopt;
  // Compared last, so a damaged file may be refused earlier for a more particular reason, such as
  // a place out of range.
  if (stored != Checksum(bytes.first(checked))) return Refuse(error, "its checksum does not match"), std::nullopt;
  // The file may list places in any order; sorting restores the drawing order that RecoveredWork
  // promises, with no ties because duplicates were refused.
  std::sort(work.drawings.begin(), work.drawings.end(),
            [](const RecoveredDrawing& a, const RecoveredDrawing& b) { return a.drawing < b.drawing; });
  return work;
}

}  // namespace korvidex
