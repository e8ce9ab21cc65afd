#include "stdlib/data/CsvReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::stdlib {

namespace {

constexpr size_t CHUNK_BYTES = size_t(256) << 10;

} // namespace

std::shared_ptr<CSVReader> CSVReader::fromFile(const std::string& path, char delimiter, size_t maxRecordBytes) {
    auto reader = std::make_shared<CSVReader>(std::string(), delimiter);
    reader->path = path;
    reader->maxRecordBytes = maxRecordBytes;
    if (path.find('\0') != std::string::npos) {
        reader->opened = false;
        errno = ENOENT;
        return reader;
    }
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        reader->opened = false;
        return reader;
    }
    reader->fd = fd;
    reader->markChecked = false;
    // A small regular file is read at once, so that a reader kept for later holds no descriptor.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && uint64_t(status.st_size) <= CHUNK_BYTES)
        while (reader->fd >= 0) reader->fill();
    return reader;
}

void CSVReader::releaseFile() {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

bool CSVReader::fill() {
    if (fd < 0) return false;
    // What was handed out is dropped first, so only the pending record stays.
    if (position > 0) {
        text.erase(0, position);
        dropped += position;
        position = 0;
    }
    // Reads grow with the pending record, so a long record is scanned a bounded number of times.
    size_t wanted = std::max(CHUNK_BYTES, text.size());
    size_t before = text.size();
    for (;;) {
        text.resize(before + wanted);
        ssize_t got = ::read(fd, text.data() + before, wanted);
        if (got < 0 && errno == EINTR) continue;
        text.resize(before + size_t(got > 0 ? got : 0));
        if (got <= 0) {
            // The end, or an error that ends the file like it.
            releaseFile();
            break;
        }
        before = text.size();
        // The byte-order mark needs its three bytes, which a pipe may deliver one at a time.
        if (markChecked || text.size() >= 3) break;
        wanted = CHUNK_BYTES;
    }
    if (!markChecked) {
        markChecked = true;
        if (dropped == 0) CSV::dropByteOrderMark(text);
    }
    return position < text.size();
}

bool CSVReader::hasNext() {
    if (closed) return false;
    while (position >= text.size())
        if (!fill()) return false;
    return true;
}

CsvRecord CSVReader::next() {
    CsvRecord record;
    if (!hasNext()) return record;
    bool first = dropped + position == 0;
    for (;;) {
        size_t end = CSV::scanRecord(text, position, delimiter, record);
        // Without a file the text is all there is; with one, a record that runs to the end of
        // what was read may go on in what was not.
        if (end < text.size() || fd < 0) {
            position = end;
            break;
        }
        if (text.size() - position >= maxRecordBytes) {
            close();
            throw FileRefused("cannot read " + path + ": a record is longer than the limit of " +
                              std::to_string(maxRecordBytes) + " bytes");
        }
        fill();
    }
    if (first && !headersRead) {
        headersRead = true;
        headerRecord = record;
    }
    return record;
}

const CsvRecord& CSVReader::headers() {
    if (headersRead || dropped + position > 0) return headerRecord;
    // Nothing was handed out yet: the first record is read and the position put back (filling
    // drops only what lies before the position, which is nothing).
    CsvRecord record = next();
    position = 0;
    headersRead = true;
    headerRecord = std::move(record);
    return headerRecord;
}

CsvTable CSVReader::readAll() {
    CsvTable table;
    while (hasNext()) {
        CsvRecord record = next();
        if (!record.empty()) table.push_back(std::move(record));
    }
    return table;
}

} // namespace vesk::stdlib
