#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantrel::director::test {

// A temporary folder of source files that tests edit the way editors save: the new
// text goes to another file, which is renamed over the old one.
class SourceFolder {
public:
    SourceFolder() {
        char pattern[] = "/tmp/vantrel-director-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~SourceFolder() { std::filesystem::remove_all(path_); }
    SourceFolder(const SourceFolder&) = delete;
    SourceFolder& operator=(const SourceFolder&) = delete;

    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Copies `source` into the folder as `name`; the path of the copy.
    std::string copy(const std::string& source, const std::string& name) const {
        std::filesystem::copy_file(source, file(name), std::filesystem::copy_options::overwrite_existing);
        return file(name);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void save(const std::string& name, const std::string& text) const {
        const std::string temporary = file(name + ".swp");
        std::ofstream(temporary, std::ios::binary) << text;
        std::filesystem::rename(temporary, file(name));
    }
    // Replaces the first `from` in `name` by `to`; false when `from` is not there.
    bool edit(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = read(name);
        const size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, from.size(), to);
        save(name, text);
        return true;
    }

private:
    std::string path_;
};

}  // namespace vantrel::director::test
