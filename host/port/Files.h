#pragma once
// Disk files below one file-system root, worked through a caller-owned record.
// A record opened for writing starts as a copy of the old file and replaces it
// only when closed (through the platform's atomic file calls).

#include <cstdint>
#include <cstdio>

enum {
    DSLIBI_FILE_DIRECTORY = 1, // the path names a directory
    DSLIBI_FILE_WRITE = 2,     // set by the caller before opening to write
    DSLIBI_FILE_NO_SYNC = 4,   // with WRITE: the close does not wait for the disk
    DSLIBI_FILE_OWN = 8        // a file of the player's folder (DSLIBI_InitOwnFileInfo)
};

struct DSLIBI_FileInfo {
    char path[1024];
    uint32_t length; // length when opened; writes do not change it
    uint32_t flags;
    int handle;   // descriptor in read mode, -1 when none
    FILE* stream; // atomic stream in write mode, null when none
    uint32_t position;
    uint8_t valid; // the path was found
};

extern "C" {
void DSLIBI_InitFS(const char* root);
// Fills the record for root + path (or path unchanged with raw set). Joined
// relative paths with "..", a leading '/', a backslash, or longer than 1,023
// characters are refused.
int DSLIBI_InitFileInfo(const char* path, DSLIBI_FileInfo* info, int raw);
// As DSLIBI_InitFileInfo with raw set, for a file of the player's folder,
// which is never reached through a link at its name: a link there (to a
// file, a folder or nothing) is not taken for the file (0, errno ELOOP), nor
// is a file that has other names too (0, errno EMLINK), and the record opens
// a regular file of that one name only, without following a link put there
// meanwhile. A path that is not there gives 0 with errno ENOENT.
int DSLIBI_InitOwnFileInfo(const char* path, DSLIBI_FileInfo* info);
int DSLIBI_OpenFile(DSLIBI_FileInfo* info);
int DSLIBI_ReadFile(DSLIBI_FileInfo* info, void* buffer, uint32_t count);
int DSLIBI_WriteFile(DSLIBI_FileInfo* info, const void* data, uint32_t count);
// origin: 0 start, 1 current, 2 end.
int DSLIBI_SetPosition(DSLIBI_FileInfo* info, int32_t offset, int origin);
uint32_t DSLIBI_GetPosition(const DSLIBI_FileInfo* info);
uint32_t DSLIBI_GetFileLength(const DSLIBI_FileInfo* info);
bool DSLIBI_IsFile(const DSLIBI_FileInfo* info);
bool DSLIBI_IsDir(const DSLIBI_FileInfo* info);
void DSLIBI_FlushFile(DSLIBI_FileInfo* info);
int DSLIBI_CloseFile(DSLIBI_FileInfo* info);
}
