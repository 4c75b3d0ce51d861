# Install rules (make install).
