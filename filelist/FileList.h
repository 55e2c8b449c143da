#pragma once

// The file list library: include this header to use TFileList.
#include "filelist/core/AttributeFilter.h"
#include "filelist/model/DirectoryModel.h"
#include "filelist/core/FileDetails.h"
#include "filelist/core/FileListFlags.h"
#include "filelist/core/FileListTypes.h"
#include "filelist/core/MaskMatch.h"
#include "filelist/model/Sorting.h"
#include "filelist/widgets/DetailsView.h"
#include "filelist/widgets/TFileList.h"
#include "filelist/widgets/TFileListView.h"
#include "filelist/core/TPatternList.h"
