/*
 * Turns a suggested download name into one clean path component and claims a free name for it in
 * an open folder. A save cleans the name, looks for a free candidate and creates a locked
 * temporary file from that candidate's stem. When the bytes are written, the move tries the
 * candidates again from the first, because names may have been taken or freed meanwhile. A
 * separate sweep finds abandoned temporary files by the form of their names.
 */
#include "files/download_names.h"

#include <algorithm>

#include "files/file_system.h"
#include "text/ascii_text.h"
#include "text/utf8_text.h"

namespace quarn {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxNameLength = 120;
constexpr int kLastNumber = 999;
constexpr int kTemporaryAttempts = 1000;
// What marks a save's temporary file. "~" is never part of a cleaned name, so a finished download
// never takes this form, and a user's own "name.part" is never taken for a save's.
constexpr std::string_view kTemporaryMark = "~quarn";
constexpr std::string_view kTemporaryEnd = ".part";

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_drive(std::string_view component) {
  return component.size() >= 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// The last component of the name read as a Windows path; nullopt for none, "..", or a bare drive.
std::optional<std::string_view> last_component(std::string_view name) {
  // Empty components and "." never replace the last one found, so "a/clip.mp4/" still gives
  // "clip.mp4".
  std::optional<std::string_view> last;
  bool first = true;
  while (!name.empty()) {
    std::size_t end = 0;
    while (end < name.size() && !is_separator(name[end])) ++end;
    auto component = name.substr(0, end);
    if (first && is_drive(component)) component.remove_prefix(2);  // "C:" or "C:name"
    if (!component.empty() && component != ".") last = component;
    first = false;
    name.remove_prefix(end == name.size() ? end : end + 1);
  }
  // Only a final ".." is refused: "../clip.mp4" gives "clip.mp4", while "clips/.." gives nothing.
  if (last == "..") return std::nullopt;
  return last;
}

bool is_kept(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Windows opens a device instead of a file for these names, whatever follows their first ".":
// CON, AUX.mp4 and com1.tar.gz are all devices there.
bool is_device_name(std::string_view name) {
  const std::string base = ascii_uppered(name.substr(0, name.find('.')));
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // The exact length keeps ordinary names such as COM10 and COMMA out.
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

}  // namespace

std::optional<fs::path> downloads_folder() {
  if (auto folder = platform::user_download_folder(); folder && !folder->empty()) return folder;
  if (auto home = platform::home_folder()) return *home / "Downloads";
  return std::nullopt;
}

std::string safe_file_name(std::string_view filename, std::string_view fallback) {
  const std::string_view source = last_component(filename).value_or(fallback);
  std::string name;
  // next_code_point moves pos forward, so a character of several bytes becomes one "-", not one
  // per byte. Everything kept is ASCII, which makes the cast to char lossless and lets the length
  // limit below count bytes.
  for (std::size_t pos = 0; pos < source.size();) {
    const char32_t c = next_code_point(source, pos);
    name += is_kept(c) ? static_cast<char>(c) : '-';
  }
  // Dashes go before dots, so "-.clip" loses both and becomes "clip".
  name = std::string(trim(trim(name, "-"), "."));
  if (name.size() > kMaxNameLength) {
    // Cutting from the front saves the extension: a name of 130 characters loses its first 10.
    name.erase(0, name.size() - kMaxNameLength);
    // The cut may expose a leading dot, which would hide the file here.
    name = std::string(trim(trim(name, "-"), "."));
  }
  // A name such as "..." ends up here. The fallback is returned as it stands, so callers must pass
  // one that is already a clean name.
  if (name.empty()) return std::string(fallback);
  if (is_device_name(name)) {
    // At the length limit the first character gives way, so the end of the name still survives.
    if (name.size() < kMaxNameLength)
      name.insert(0, 1, '_');
    else
      name[0] = '_';
  }
  return name;
}

NameParts split_extension(std::string_view name) {
  // "a.tar.gz" splits into "a.tar" and "gz", and ".profile" has no extension. "clip." has an empty
  // extension rather than none, so the default extension is not used for it.
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::optional<fs::path> download_name_candidate(std::string_view name, int attempt,
                                                std::string_view default_extension) {
  if (attempt == 0) return platform::text_path(name);
  if (attempt > kLastNumber) return std::nullopt;
  const auto parts = split_extension(name);
  // Attempt 1 gives "-2" and attempt 998 gives "-999". Attempt 999 uses the process id as a last
  // resort, and attempt 1000 has already returned nullopt above.
  const std::uint64_t n = attempt < kLastNumber ? static_cast<std::uint64_t>(attempt + 1) : platform::process_id();
  return platform::text_path(parts.stem + "-" + std::to_string(n) + "." +
                             parts.extension.value_or(std::string(default_extension)));
}

std::optional<fs::path> free_download_name(const OpenFolder& folder, std::string_view name,
                                           std::string_view default_extension) {
  // The loop ends because the candidates run out. The answer holds only for this moment and
  // reserves nothing, so the final move has to claim a name for itself.
  for (int attempt = 0;; ++attempt) {
    auto candidate = download_name_candidate(name, attempt, default_extension);
    if (!candidate || platform::name_is_free(folder, *candidate)) return candidate;
  }
}

std::optional<fs::path> move_to_free_name(OwnedFile& temporary, std::string_view name,
                                          std::string_view default_extension) {
  for (int attempt = 0;; ++attempt) {
    auto candidate = download_name_candidate(name, attempt, default_extension);
    // Checked again on each round, so that a file which is no longer this save's own is not moved.
    if (!candidate || !temporary.still_ours()) return std::nullopt;
    bool taken = false;
    if (platform::move_without_replacing(temporary, *candidate, taken)) return candidate;
    // Only a taken name is worth another attempt; after any other failure the search stops.
    if (!taken) return std::nullopt;
  }
}

bool is_temporary_name(std::string_view name) {
  if (!name.ends_with(kTemporaryEnd)) return false;
  name.remove_suffix(kTemporaryEnd.size());
  const auto mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  // What follows the mark must be nothing or "-" with at least one digit: "clip~quarn.part" and
  // "clip~quarn-12.part" pass, "clip~quarn-.part" does not. A mark with no stem before it was
  // refused above.
  const std::string_view number = name.substr(mark + kTemporaryMark.size());
  if (number.empty()) return true;
  return number.size() >= 2 && number[0] == '-' &&
         std::all_of(number.begin() + 1, number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<OwnedFile> create_temporary_for(const std::shared_ptr<const OpenFolder>& folder,
                                              const fs::path& final_name) {
  // The stem comes from the numbered candidate, so "clip-2.mp4" is written as "clip-2~quarn.part".
  const auto stem = split_extension(platform::path_text(final_name)).stem;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string name = stem;
    name += kTemporaryMark;
    if (attempt > 0) name += "-" + std::to_string(attempt);
    name += kTemporaryEnd;
    const fs::path candidate = platform::text_path(name);
    bool taken = false;
    auto file = platform::create_locked_file(folder, candidate, taken);
    if (!file && taken) {
      if (!platform::remove_if_left_over(*folder, candidate)) continue;
      // One more try at the name just cleared. If another save takes it in between, taken is set
      // again and the loop goes on to the next number.
      file = platform::create_locked_file(folder, candidate, taken);
    }
    if (file) return file;
    // A failure for a reason other than a taken name would not be cured by another number, so it
    // ends the search.
    if (!taken) return std::nullopt;
  }
  return std::nullopt;
}

void remove_left_over_temporaries(const OpenFolder& folder) {
  for (const auto& name : platform::names_in(folder)) {
    // The form of the name is tested first, so a file with any other name is never offered for
    // removal.
    if (is_temporary_name(platform::path_text(name))) platform::remove_if_left_over(folder, name);
  }
}

}  // namespace quarn
