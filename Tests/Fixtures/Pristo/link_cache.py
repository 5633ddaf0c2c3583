class LinkCache:
    """Keeps cleaned links for a minute."""

    def __init__(self, clock):
        self.clock = clock
        self.entries = {}

    def get(self, url):
        entry = self.entries.get(url)
        if entry is None or entry.expires < self.clock():
            return None
        return entry.value
