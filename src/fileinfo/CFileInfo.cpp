#include "fileinfo/CFileInfo.h"

CFileInfo::~CFileInfo() = default;
