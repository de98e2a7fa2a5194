// A small numbered text log for tracing values while developing the match ("Audit0.obj",
// "Audit1.obj", ... in the current directory). The game never calls it.
#pragma once

#include <cstdint>
#include <cstdio>

extern int32_t g_iAuditCounter;     // number of the next file
extern uint8_t g_bAuditOpen;
extern FILE* g_pAuditFile;

void OpenAuditFile();
void CloseAuditFile();
void AuditFloat(const char* label, float value);
void AuditVector(const char* label, float x, float y, float z);
void AuditInt(const char* label, int value);
void AuditNewLine();
