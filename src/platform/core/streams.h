// Byte streams: the abstract stream, a file stream and a growable memory stream.
//
// Read returns the number of bytes actually read (fewer at the end, never an
// error); callers that need a whole record check the count themselves. Opening
// and creating files raise EFOpenError / EFCreateError with the path.
#pragma once

#include <cstdint>
#include <string>

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// File modes of TFileStream.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmCreate = 0xFFFF;  // create or truncate, then read and write

class TStream {
public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  virtual int Read(void* buffer, int count) = 0;
  virtual int Write(const void* buffer, int count) = 0;
  // Moves the position; returns the new position from the start.
  virtual int64_t Seek(int64_t offset, int origin) = 0;

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }
  virtual int64_t Size();

  // Whole-buffer forms: a short read raises EReadError, a short write EWriteError.
  void ReadBuffer(void* buffer, int count);
  void WriteBuffer(const void* buffer, int count);
};

class TFileStream : public TStream {
public:
  TFileStream(const std::string& file_name, uint16_t mode);
  ~TFileStream() override;

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override;

  // Writes the file's data through to the disk; false when the system
  // reports that it could not.
  bool Sync();
  // Closes the file now; false when the system reports a failure (data that
  // never reached the file). Later calls, and the destructor, do nothing.
  bool Close();

  const std::string& FileName() const { return file_name_; }

private:
  std::string file_name_;
  int fd_ = -1;
};

class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Size() override { return size_; }

  void* Memory() { return data_; }
  const void* Memory() const { return data_; }
  // Grows or cuts the data; the position is kept unless it lies past the new end.
  void SetSize(int64_t size);
  void Clear();
  void LoadFromFile(const std::string& file_name);
  void SaveToFile(const std::string& file_name);

private:
  void reserve(int64_t capacity);

  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t position_ = 0;
};
