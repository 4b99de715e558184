// Writer tests: see below.
