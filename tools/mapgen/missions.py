#!/usr/bin/env python3
"""Turns the mission layouts of tools/mapgen/missionlayouts/ into the maps and
profiles of content/player/missions/, with the map generator's own rules.

    python3 tools/mapgen/missions.py            # every mission layout
    python3 tools/mapgen/missions.py mission1   # one
"""

import os
import sys

import mapgen

mapgen.LAYOUTS = os.path.join(mapgen.HERE, "missionlayouts")
mapgen.MAPS = os.path.join(mapgen.ROOT, "content", "player", "missions")

if __name__ == "__main__":
    sys.exit(mapgen.main(sys.argv[1:]))
