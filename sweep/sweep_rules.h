// The clean sweep's decisions that need no disk: which lines of NFILES.NFL name something the sweep may
// look at, whether a path lies within an excluded directory, and which keep rule holds for a path.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bv {

// `text` upper-cased in the Windows ANSI code page (AnsiToUpper).
std::string SweepFold(std::string_view text);

// True when `directory` occurs in `path` (both compared upper-cased) as whole path components: the found
// text starts at the beginning of the path or right after "\" or "/", and ends at the end of the path or
// before "\" or "/". "TEMP" protects C:\DATA\TEMP\X.TXT but not C:\MYTEMP\X.TXT; "C:\TEMP" protects
// C:\TEMP\X.TXT but not C:\TEMPFILES\X.TXT. An entry that itself ends (or starts) with a separator meets
// the boundary on that side. An empty directory is within nothing.
bool IsPathWithinDirectory(std::string_view directory, std::string_view path);
// The same test on texts that are both already upper-cased with SweepFold.
bool IsFoldedPathWithinDirectory(std::string_view folded_directory, std::string_view folded_path);

// A set of texts compared with the same length and the same text ignoring case; lookups and inserts in
// constant time, so that a list of 100,000 new files is de-duplicated in linear time.
class CaseInsensitiveSet {
public:
    // True when the text was not there yet (and is now).
    bool Insert(std::string_view text) { return set_.insert(SweepFold(text)).second; }
    bool Contains(std::string_view text) const { return set_.count(SweepFold(text)) != 0; }
    std::size_t size() const { return set_.size(); }

private:
    std::unordered_set<std::string> set_;
};

// One line of NFILES.NFL (its LF removed; trailing CRs are dropped here) made into the path the sweep
// resolves, or none when the line names nothing the sweep may look at: empty, 260 bytes or longer, not a full
// path with a drive letter ("C:\..."), a UNC path, control or wildcard characters, a colon after the drive,
// "." or ".." components, or a bare drive root. "/" becomes "\", repeated and trailing separators are
// dropped, the drive letter is upper-cased.
std::optional<std::string> NormalizeNewFilesLine(std::string_view line);

// NFILES.NFL read from chunks of any size: lines end with LF (CRs before it are dropped); each line is
// made into a path with NormalizeNewFilesLine and handed on, or counted as skipped. A line of 260 bytes
// or more is skipped whole, never cut into pieces that could each look like a path. A last line without
// a line end is read too.
class NewFilesParser {
public:
    // Calls on_path(std::string) for each accepted line completed by `chunk`.
    template <class F> void Feed(std::string_view chunk, F&& on_path) {
        while (!chunk.empty()) {
            std::size_t nl = chunk.find('\n');
            std::string_view piece = chunk.substr(0, nl);
            if (!overlong_) {
                if (pending_.size() + piece.size() > kMaxKept) {
                    overlong_ = true;
                    pending_.clear();
                } else {
                    pending_.append(piece);
                }
            }
            if (nl == std::string_view::npos) return;
            EndLine(on_path);
            chunk.remove_prefix(nl + 1);
        }
    }
    // Ends the input: a last line without a line end is handed on.
    template <class F> void Finish(F&& on_path) {
        if (!pending_.empty() || overlong_) EndLine(on_path);
    }
    // Non-empty lines that named nothing the sweep may look at.
    std::size_t skipped() const { return skipped_; }

private:
    // Longer than any acceptable line (259 characters and CRs): kept only to be refused.
    static constexpr std::size_t kMaxKept = 300;
    template <class F> void EndLine(F& on_path) {
        std::optional<std::string> path;
        if (!overlong_) path = NormalizeNewFilesLine(pending_);
        if (path)
            on_path(std::move(*path));
        else if (overlong_ || pending_.find_first_not_of('\r') != std::string::npos)
            ++skipped_;
        pending_.clear();
        overlong_ = false;
    }
    std::string pending_;
    bool overlong_ = false;
    std::size_t skipped_ = 0;
};

// Why the sweep keeps a candidate, in the order the rules are tested.
enum class KeepReason {
    None,              // nothing keeps it: it is deleted
    FloppyDrive,       // on A: or B:
    NotFixedDisk,      // on a drive that is not a fixed disk or RAM disk of this machine
    ExcludedExtension, // its extension is in UnsweptExtensions
    ExcludedDirectory, // it lies within an excluded directory (UnsweptDirectories, assigned directories,
                       // the install directory)
    KeptFile,          // a group whose file list mode is 0 lists it in AccessibleFiles
};
const char* KeepReasonText(KeepReason reason);

// The parts of a full path "C:\DIR\SUB\NAME.EXT": drive "C:", directory "\DIR\SUB\", name "NAME",
// extension ".EXT" (with its dot; from the last dot of the last component).
struct SplitPathParts {
    std::string drive;
    std::string dir;
    std::string name;
    std::string ext;
};
SplitPathParts SplitSweepPath(std::string_view path);

// True for paths on A: or B:, the letter compared ignoring case.
bool IsFloppyPath(std::string_view drive);

// The lists the keep rules consult.
class SweepRules {
public:
    void AddExcludedExtension(std::string_view ext) { extensions_.Insert(ext); }
    void AddExcludedDirectory(std::string_view dir) { directories_.push_back(SweepFold(dir)); }
    void AddKeptFile(std::string_view path) { kept_.Insert(path); }
    // Upper-cased, in the order added.
    const std::vector<std::string>& excluded_directories() const { return directories_; }

    // The first rule that keeps the resolved `path` (a directory when `is_directory`), tested in order:
    // floppy drive; drive not a fixed or RAM disk (`fixed_disk` says what the drive is); excluded
    // extension; the candidate's directory (or, for a directory, the directory itself) within an excluded
    // directory; kept file.
    KeepReason Check(std::string_view path, bool is_directory, bool fixed_disk) const;

private:
    CaseInsensitiveSet extensions_;
    std::vector<std::string> directories_;
    CaseInsensitiveSet kept_;
};

} // namespace bv
