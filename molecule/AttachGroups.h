// The other group tools of the builder: aldehyde, amino and nitro groups, a
// benzene ring, a sulfo and a cyano group, each in place of the marked
// hydrogen (or halogen) of the site record.
//
// All take the arguments of every attach operation and share its rules: the
// group's first atom takes the replaced atom's name with its own letter and
// keeps the bond's name; new names take the serials after the molecule's
// largest. Each answers false and changes nothing when its new records do not
// fit in the table (see AttachIndexesFit), no slot of the site is marked, or
// the serial space is used up; on true the target marks of the site and of
// the new records are cleared and the caller counts the new records.
#pragma once

#include "molecule/Names.h"

namespace tesmora {

// -CHO in one record: the carbon 15.3 from the site, its oxygen (double bond,
// 12.09) in slot 3 and hydrogen (11.09) in slot 2.
bool AttachAldehyde(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

// -NH2 in one record: the nitrogen 14.7 from the site with two hydrogens
// (10.2) in slots 3 and 2.
bool AttachAmino(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

// -NO2 in one record: the nitrogen 14.7 from the site with two double-bonded
// oxygens (13.2) in slots 3 and 2.
bool AttachNitro(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

// A benzene ring in six records from newIndex on: ring carbons 1 to 6 in ring
// order (side 14.0), ring carbon 1 bonded to the site, the ring bonds
// alternating double and single from ring carbon 1 to 2, five hydrogens
// (10.7). A ring site marks the connecting bond with '*'.
bool AttachPhenyl(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

// -SO3H in two records: the sulfur 17.8 from the site with two double-bonded
// oxygens (14.5) and the hydroxyl oxygen (16.6, record newIndex + 1) whose
// hydrogen (9.42) lies in the plane of the site, sulfur and oxygen.
bool AttachSulfo(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

// -C#N in one record, in line with the bond to the site: the carbon (15.3
// from C, 14.7 from N, 14.0 from O, 17.8 from S) and its nitrogen (11.6).
// Also answers false for a site that is not C, N, O or S.
bool AttachCyano(RecordArray& records, int newIndex, int siteIndex, int moleculeNumber, int recordCount);

} // namespace tesmora
