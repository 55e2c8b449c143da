#pragma once

// The file list library: include this header to use TFileList.
#include "AttributeFilter.h"
#include "DirectoryModel.h"
#include "FileDetails.h"
#include "FileListFlags.h"
#include "FileListTypes.h"
#include "MaskMatch.h"
#include "Sorting.h"
#include "TFileList.h"
#include "TFileListView.h"
#include "TPatternList.h"
