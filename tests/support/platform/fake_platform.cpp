#include "platform/fake_platform.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/paths.h"

namespace rukt::platform {

namespace {

// ASCII letters folded byte by byte: in UTF-8 no byte of a longer character is ASCII.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

template <class Container>
auto FindIgnoringCase(Container& container, const std::string& key) {
  auto exact = container.find(key);
  if (exact != container.end()) return exact;
  return std::find_if(container.begin(), container.end(), [&](const auto& entry) {
    if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, std::string>)
      return EqualsIgnoreCase(entry, key);
    else
      return EqualsIgnoreCase(entry.first, key);
  });
}

// The tree is kept in UTF-8: on POSIX a name's bytes as they are.
[[maybe_unused]] std::string KeyOf(const std::string& native, const Path&) { return native; }
[[maybe_unused]] std::string KeyOf(const std::wstring&, const Path& path) { return path.Shown(); }
std::string Key(const Path& path) { return KeyOf(path.Native(), path); }

std::string JoinPath(std::string folder, std::string_view name, char delimiter) {
  if (!folder.empty() && folder.back() != delimiter) folder += delimiter;
  folder.append(name);
  return folder;
}

bool IsRoot(std::string_view path, char delimiter) {
  return !path.empty() && path.back() == delimiter;
}

}  // namespace

// What the drive readings share with the test, which may outlive the platform.
struct FakePlatform::DriveAnswers {
  std::mutex mutex;
  std::condition_variable released_one;
  bool released = false;
  int readings = 0;
};

FakePlatform::FakePlatform(char delimiter, std::string root)
    : delimiter_(delimiter),
      root_(std::move(root)),
      cwd_(root_),
      volumes_{root_},
      drive_answers_(std::make_shared<DriveAnswers>()) {
  folders_.insert(root_);
}

FakePlatform::~FakePlatform() { ReleaseDrives(); }

void FakePlatform::ScriptDrive(const std::string& drive, ScriptedDrive script) {
  drive_scripts_[drive] = std::move(script);
}

void FakePlatform::ReleaseDrives() {
  std::lock_guard lock(drive_answers_->mutex);
  drive_answers_->released = true;
  drive_answers_->released_one.notify_all();
}

int FakePlatform::DriveReadings() const {
  std::lock_guard lock(drive_answers_->mutex);
  return drive_answers_->readings;
}

void FakePlatform::Hide(const std::string& path) { hidden_.insert(Absolute(path)); }

std::string FakePlatform::Native(std::string_view posix_path) const {
  std::string result;
  std::string_view rest = posix_path;
  if (!rest.empty() && rest.front() == '/') {
    result = root_;
    rest.remove_prefix(1);
  }
  for (char c : rest) result += c == '/' ? delimiter_ : c;
  return result;
}

std::string FakePlatform::RootOf(const std::string& path) const {
  if (delimiter_ == '/') return !path.empty() && path[0] == '/' ? "/" : "";
  if (path.size() >= 3 && path[1] == ':' && path[2] == delimiter_) {
    char letter =
        path[0] >= 'a' && path[0] <= 'z' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    return std::string(1, letter) + ":" + delimiter_;
  }
  // "\\a" lies on the working directory's drive.
  if (!path.empty() && path[0] == delimiter_) return RootOf(cwd_);
  return "";
}

std::string FakePlatform::ParentOf(const std::string& path) const {
  std::size_t last = path.rfind(delimiter_);
  std::string root = RootOf(path);
  if (last == std::string::npos || last < root.size()) return root.empty() ? path : root;
  return path.substr(0, last);
}

std::string FakePlatform::NameOf(const std::string& path) const {
  std::size_t last = path.rfind(delimiter_);
  return last == std::string::npos ? path : path.substr(last + 1);
}

bool FakePlatform::Inside(const std::string& path, const std::string& folder) const {
  if (path == folder) return true;
  std::string prefix = IsRoot(folder, delimiter_) ? folder : folder + delimiter_;
  return path.compare(0, prefix.size(), prefix) == 0;
}

std::string FakePlatform::Absolute(const std::string& path) const {
  std::string root = RootOf(path);
  std::string joined = root.empty() ? JoinPath(cwd_, path, delimiter_) : path;
  if (root.empty()) root = RootOf(cwd_);
  std::vector<std::string> parts;
  std::size_t pos = root.size();
  while (pos <= joined.size()) {
    std::size_t next = joined.find(delimiter_, pos);
    if (next == std::string::npos) next = joined.size();
    std::string part = joined.substr(pos, next - pos);
    pos = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result = root;
  for (const auto& part : parts) result = JoinPath(result, part, delimiter_);
  return result;
}

void FakePlatform::AddFolder(const std::string& path) {
  std::string absolute = Absolute(path);
  while (true) {
    folders_.insert(absolute);
    if (IsRoot(absolute, delimiter_)) break;
    absolute = ParentOf(absolute);
  }
}

void FakePlatform::AddFile(const std::string& path, std::string content) {
  std::string absolute = Absolute(path);
  AddFolder(ParentOf(absolute));
  files_[absolute] = std::move(content);
}

void FakePlatform::Remove(const std::string& path) {
  std::string absolute = Absolute(path);
  auto inside = [&](const std::string& p) { return Inside(p, absolute); };
  std::erase_if(folders_, inside);
  std::erase_if(files_, [&](const auto& entry) { return inside(entry.first); });
}

bool FakePlatform::IsFile(const std::string& path) const {
  auto& files = const_cast<std::map<std::string, std::string>&>(files_);
  return FindIgnoringCase(files, Absolute(path)) != files.end();
}

bool FakePlatform::IsFolder(const std::string& path) const {
  auto& folders = const_cast<std::set<std::string>&>(folders_);
  return FindIgnoringCase(folders, Absolute(path)) != folders.end();
}

std::optional<std::string> FakePlatform::FileContent(const std::string& path) const {
  auto& files = const_cast<std::map<std::string, std::string>&>(files_);
  auto it = FindIgnoringCase(files, Absolute(path));
  if (it == files.end()) return std::nullopt;
  return it->second;
}

void FakePlatform::DenyEnter(const std::string& path, int code) {
  deny_enter_[Absolute(path)] = code;
}
void FakePlatform::DenyOpen(const std::string& path, int code) {
  deny_open_[Absolute(path)] = code;
}
void FakePlatform::SetReadOnly(const std::string& path) { read_only_.insert(Absolute(path)); }
void FakePlatform::FailSaveAt(SaveStep step, int code) { save_fault_ = {step, code}; }
void FakePlatform::FailSaveShortWrite() { save_short_write_ = true; }
void FakePlatform::ClearSaveFault() {
  save_fault_.reset();
  save_short_write_ = false;
}

Path FakePlatform::GetCurrentDir() { return Path::FromUtf8(cwd_); }

int FakePlatform::SetCurrentDir(const Path& path_name) {
  if (path_name.empty()) return kPathNotFound;
  std::string absolute = Absolute(Key(path_name));
  auto folder = FindIgnoringCase(folders_, absolute);
  if (folder == folders_.end()) return IsFolder(ParentOf(absolute)) ? kFileNotFound : kPathNotFound;
  if (auto denied = deny_enter_.find(*folder); denied != deny_enter_.end()) return denied->second;
  cwd_ = *folder;
  remembered_[Key(VolumeOf(Path::FromUtf8(cwd_)))] = cwd_;
  return kOk;
}

bool FakePlatform::PathExists(const Path& pattern_name) {
  const std::string pattern = Key(pattern_name);
  probes_.push_back(pattern);
  probe_open_ = false;
  std::string absolute = Absolute(pattern);
  std::string folder = ParentOf(absolute);
  std::string name = NameOf(absolute);
  if (!IsFolder(folder) || name.empty()) return false;
  auto matches = [&](const std::string& path) {
    return EqualsIgnoreCase(ParentOf(path), folder) && !IsRoot(path, delimiter_) &&
           MatchPattern(name, NameOf(path));
  };
  bool found = std::any_of(folders_.begin(), folders_.end(), matches) ||
               std::any_of(files_.begin(), files_.end(),
                           [&](const auto& entry) { return matches(entry.first); });
  probe_open_ = found;
  return found;
}

void FakePlatform::CloseProbe() { probe_open_ = false; }

int FakePlatform::OpenRecord(const Path& path, int* handle) {
  std::string absolute = Absolute(Key(path));
  if (auto denied = deny_open_.find(absolute); denied != deny_open_.end()) return denied->second;
  if (IsFolder(absolute)) return kAccessDenied;
  auto file = FindIgnoringCase(files_, absolute);
  if (file == files_.end()) return IsFolder(ParentOf(absolute)) ? kFileNotFound : kPathNotFound;
  if (read_only_.count(file->first)) return kAccessDenied;  // opened for reading and writing
  *handle = next_handle_++;
  open_records_[*handle] = {file->first, 0};
  return kOk;
}

int FakePlatform::ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) {
  auto it = open_records_.find(handle);
  if (it == open_records_.end()) return kInvalidHandle;
  const std::string& content = files_[it->second.first];
  std::size_t offset = it->second.second;
  std::size_t n = offset >= content.size() ? 0 : std::min(size, content.size() - offset);
  std::memcpy(buffer, content.data() + offset, n);
  it->second.second += n;
  *delivered = n;
  return kOk;
}

int FakePlatform::CloseRecord(int handle) {
  return open_records_.erase(handle) ? kOk : kInvalidHandle;
}

int FakePlatform::SaveReplacing(const Path& path, const void* data, std::size_t size,
                                bool* short_write, SaveStep* failed_step) {
  ++save_attempts_;
  *short_write = false;
  *failed_step = SaveStep::kCreate;
  std::string absolute = Absolute(Key(path));
  if (auto file = FindIgnoringCase(files_, absolute); file != files_.end()) absolute = file->first;
  if (IsFolder(absolute) || read_only_.count(absolute)) return kAccessDenied;
  if (!IsFolder(ParentOf(absolute))) return kPathNotFound;
  if (save_short_write_) {
    *failed_step = SaveStep::kWrite;
    *short_write = true;
    return kDiskFull;
  }
  if (save_fault_) {
    *failed_step = save_fault_->first;
    return save_fault_->second;
  }
  files_[absolute] = std::string(static_cast<const char*>(data), size);
  return kOk;
}

std::vector<Path> FakePlatform::Volumes() {
  std::vector<Path> volumes;
  for (const auto& volume : volumes_) volumes.push_back(Path::FromUtf8(volume));
  return volumes;
}

Path FakePlatform::VolumeOf(const Path& path) {
  std::string absolute = Absolute(Key(path));
  std::string best = RootOf(absolute);
  for (const auto& volume : volumes_) {
    if (Inside(absolute, volume) && volume.size() > best.size()) best = volume;
  }
  return Path::FromUtf8(best);
}

int FakePlatform::ChangeToVolume(const Path& volume) {
  auto it = remembered_.find(Key(volume));
  return SetCurrentDir(it == remembered_.end() ? volume : Path::FromUtf8(it->second));
}

std::vector<Path> FakePlatform::Subfolders(const Path& path) {
  std::string absolute = Absolute(Key(path));
  std::vector<Path> names;
  for (const auto& folder : folders_)
    if (!IsRoot(folder, delimiter_) && ParentOf(folder) == absolute && !hidden_.count(folder))
      names.push_back(Path::FromUtf8(NameOf(folder)));
  return names;
}

std::vector<Path> FakePlatform::Arguments() {
  std::vector<Path> arguments;
  for (const auto& argument : arguments_) arguments.push_back(Path::FromUtf8(argument));
  return arguments;
}

DriveText FakePlatform::DriveTextOf(const Path& drive) {
  auto script = drive_scripts_.find(drive.Shown());
  if (script == drive_scripts_.end()) return DriveText{drive.Shown(), {}, true};
  const ScriptedDrive& scripted = script->second;
  auto read = [answers = drive_answers_, text = scripted.text, held = scripted.held] {
    std::unique_lock lock(answers->mutex);
    ++answers->readings;
    if (held) answers->released_one.wait(lock, [&] { return answers->released; });
    return text;
  };
  return DriveText{scripted.at_once, read, scripted.local};
}

Path FakePlatform::LastFolder() {
  if (!last_folder_ || !IsFolder(*last_folder_)) return {};
  return Path::FromUtf8(*last_folder_);
}

void FakePlatform::KeepLastFolder(const Path& folder) { last_folder_ = Key(folder); }

int FakePlatform::ShellExecute(const Path& file, const Path& parameters, const Path& folder,
                               ShowMode show) {
  launches_.push_back({Key(file), Key(parameters), Key(folder), show});
  if (trace_) trace_->push_back("launch " + Key(file));
  return launch_result_;
}

namespace {

class FakeProcess : public Process {
 public:
  explicit FakeProcess(std::shared_ptr<FakePlatform::ScriptedProcess> script)
      : script_(std::move(script)) {}
  std::string ReadChannel() override { return std::exchange(script_->channel, {}); }
  std::optional<ProcessEnd> Ended() override { return script_->end; }
  bool ChannelClosed() override {
    return script_->end && !script_->channel_held && script_->channel.empty();
  }
  void Cancel() override { ++script_->cancels; }

 private:
  std::shared_ptr<FakePlatform::ScriptedProcess> script_;
};

}  // namespace

std::shared_ptr<FakePlatform::ScriptedProcess> FakePlatform::QueueProcess() {
  queued_processes_.push_back(std::make_shared<ScriptedProcess>());
  return queued_processes_.back();
}

int FakePlatform::ShellExecuteWatched(const Path& file, const Path& parameters, const Path& folder,
                                      ShowMode show, std::unique_ptr<Process>* process) {
  process->reset();
  int result = ShellExecute(file, parameters, folder, show);
  if (result == kOk && !queued_processes_.empty()) {
    *process = std::make_unique<FakeProcess>(queued_processes_.front());
    queued_processes_.erase(queued_processes_.begin());
  }
  return result;
}

}  // namespace rukt::platform
